// The C interface's own rules: arguments it refuses with nothing done,
// buffers of any alignment, rotators on separate threads, the kernel list and
// choice, the version, and the rate read from text as the tool reads df.txt.
#include "library_streams.hpp"
#include "rate_file.hpp"
#include "sample_classes.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using namespace wavrot_test;

// Exercises the rotation library through its C interface and its wavrot_rotator handles, which are
// created at a rate, given a phase, fed frames from an input to an output buffer and then
// destroyed. A table of refused calls is run, each against its own fresh rotator at phase 0.5 and
// its own 32-float buffer, and afterwards the buffer bytes, the phase and the chosen kernel must
// all be unchanged. Other tests compare outputs byte for byte with the results of
// rotated_in_chunks, viewing float vectors as raw bytes through this helper, which copies nothing.
// The chosen kernel is process-wide: wavrot_set_kernel changes what wavrot_kernel reports for
// every later call.
std::string_view bytes_of(const std::vector<float>& samples) {
  return {reinterpret_cast<const char*>(samples.data()), samples.size() * sizeof(float)};
}

// A call on a rotator at phase 0.5 and a buffer of 16 frames holding 1, 2, 3, ...
struct refused_call {
  // Label shown through SCOPED_TRACE when the case fails.
  const char* what;
  int expected;
  // Receives the prepared rotator and the buffer's start; cases testing a null handle or kernel
  // names ignore one or both.
  std::function<int(wavrot_rotator*, float*)> call;
};

// A frame is two floats, 8 bytes, so 4 frames span 32 bytes: an output at b + 2 floats or at b +
// 31 bytes still lies inside the input's span, and b + 16 does not, leaving the null handle as the
// only fault. Zero frames succeed even with null or overlapping buffers, yet a null rotator is
// refused even then. Kernel names must match exactly, so capitals, a trailing space and the empty
// name are all refused.
const refused_call refused_calls[] = {
    {"rotate, null rotator", WAVROT_ERROR_NULL_ARGUMENT, [](wavrot_rotator*, float* b) { return wavrot_rotate(nullptr, b, b + 16, 4); }},
    {"rotate, null rotator, no frames", WAVROT_ERROR_NULL_ARGUMENT, [](wavrot_rotator*, float* b) { return wavrot_rotate(nullptr, b, b, 0); }},
    {"rotate, null input", WAVROT_ERROR_NULL_ARGUMENT, [](wavrot_rotator* r, float* b) { return wavrot_rotate(r, nullptr, b, 4); }},
    {"rotate, null output", WAVROT_ERROR_NULL_ARGUMENT, [](wavrot_rotator* r, float* b) { return wavrot_rotate(r, b, nullptr, 4); }},
    {"rotate, no frames, null buffers", WAVROT_OK, [](wavrot_rotator* r, float*) { return wavrot_rotate(r, nullptr, nullptr, 0); }},
    {"rotate, no frames, overlapping", WAVROT_OK, [](wavrot_rotator* r, float* b) { return wavrot_rotate(r, b, b + 1, 0); }},
    {"output one frame on", WAVROT_ERROR_OVERLAP, [](wavrot_rotator* r, float* b) { return wavrot_rotate(r, b, b + 2, 4); }},
    {"output one sample back", WAVROT_ERROR_OVERLAP, [](wavrot_rotator* r, float* b) { return wavrot_rotate(r, b + 1, b, 4); }},
    {"output one byte on", WAVROT_ERROR_OVERLAP,
     [](wavrot_rotator* r, float* b) { return wavrot_rotate(r, b, reinterpret_cast<char*>(b) + 1, 4); }},
    {"output on the last byte", WAVROT_ERROR_OVERLAP,
     [](wavrot_rotator* r, float* b) { return wavrot_rotate(r, b, reinterpret_cast<char*>(b) + 31, 4); }},
    {"output inside, many frames", WAVROT_ERROR_OVERLAP, [](wavrot_rotator* r, float* b) { return wavrot_rotate(r, b + 8, b, SIZE_MAX); }},
    {"set rate, null rotator", WAVROT_ERROR_NULL_ARGUMENT, [](wavrot_rotator*, float*) { return wavrot_rotator_set_rate(nullptr, 1.0); }},
    {"set phase, null rotator", WAVROT_ERROR_NULL_ARGUMENT, [](wavrot_rotator*, float*) { return wavrot_rotator_set_phase(nullptr, 1.0); }},
    {"get phase, null rotator", WAVROT_ERROR_NULL_ARGUMENT,
     [](wavrot_rotator*, float* b) { return wavrot_rotator_get_phase(nullptr, reinterpret_cast<double*>(b)); }},
    {"get phase, null result", WAVROT_ERROR_NULL_ARGUMENT, [](wavrot_rotator* r, float*) { return wavrot_rotator_get_phase(r, nullptr); }},
    {"get step, null rotator", WAVROT_ERROR_NULL_ARGUMENT,
     [](wavrot_rotator*, float* b) { return wavrot_rotator_get_phase_step(nullptr, reinterpret_cast<double*>(b)); }},
    {"get step, null result", WAVROT_ERROR_NULL_ARGUMENT, [](wavrot_rotator* r, float*) { return wavrot_rotator_get_phase_step(r, nullptr); }},
    {"unknown kernel", WAVROT_ERROR_UNKNOWN_KERNEL, [](wavrot_rotator*, float*) { return wavrot_set_kernel("no-such-kernel"); }},
    {"empty kernel name", WAVROT_ERROR_UNKNOWN_KERNEL, [](wavrot_rotator*, float*) { return wavrot_set_kernel(""); }},
    {"kernel name in capitals", WAVROT_ERROR_UNKNOWN_KERNEL, [](wavrot_rotator*, float*) { return wavrot_set_kernel("REFERENCE"); }},
    {"kernel name with more after it", WAVROT_ERROR_UNKNOWN_KERNEL, [](wavrot_rotator*, float*) { return wavrot_set_kernel("reference "); }},
};

TEST(LibraryArguments, RefusedCallsReturnTheirErrorAndChangeNothing) {
  for (const refused_call& c : refused_calls) {
    SCOPED_TRACE(c.what);
    std::vector<float> buffer(32);
    for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<float>(i + 1);
    const std::vector<float> before = buffer;
    // Rate 1.0; only the phase set on the next line is checked after the call.
    wavrot_rotator* rotator = wavrot_rotator_create(1.0);
    ASSERT_EQ(wavrot_rotator_set_phase(rotator, 0.5), WAVROT_OK);
    // Copied into a std::string so it can be compared once the refused call has run.
    const std::string kernel = wavrot_kernel();

    // The get-phase case with a null rotator passes the buffer as its result, so any write it made
    // would show in the byte comparison below.
    EXPECT_EQ(c.call(rotator, buffer.data()), c.expected);
    EXPECT_TRUE(same_bytes(bytes_of(buffer), bytes_of(before)));
    double phase = 0.0;
    ASSERT_EQ(wavrot_rotator_get_phase(rotator, &phase), WAVROT_OK);
    EXPECT_EQ(phase, 0.5);
    EXPECT_EQ(wavrot_kernel(), kernel);
    wavrot_rotator_destroy(rotator);
  }
  // Destroying a null rotator must simply return.
  wavrot_rotator_destroy(nullptr);
}

// Input floats 0–7 and output floats 8–15 meet exactly at one address; both orders are accepted,
// so ranges that only touch do not count as overlap.
TEST(LibraryArguments, BuffersThatOnlyTouchAreSeparate) {
  std::vector<float> buffer(16, 0.5f);
  wavrot_rotator* rotator = wavrot_rotator_create(1.0);
  EXPECT_EQ(wavrot_rotate(rotator, buffer.data(), buffer.data() + 8, 4), WAVROT_OK);
  EXPECT_EQ(wavrot_rotate(rotator, buffer.data() + 8, buffer.data(), 4), WAVROT_OK);
  wavrot_rotator_destroy(rotator);
}

// Offsets in bytes of the input and the output from float-aligned buffers;
// the same offset twice is in place.
struct misalignment {
  // Byte offsets 0–3 from the storage start; when in_place is set the output is the input pointer
  // and out is not used.
  std::size_t in, out;
  bool in_place;
};

TEST(LibraryAlignment, AnyAlignmentGivesTheAlignedBytes) {
  const std::vector<float> samples = samples_of(*find_class("sparse-special"), 5000, 3);
  const std::size_t bytes = samples.size() * sizeof(float);
  const misalignment cases[] = {{0, 1, false}, {1, 0, false}, {1, 1, false}, {2, 3, false}, {3, 2, false},
                                {1, 1, true},  {2, 2, true},  {3, 3, true},  {0, 0, true}};
  for (const std::string& kernel : library_kernels()) {
    const kernel_in_use in_use(kernel);
    for (const double rate : {2.5, 1e12}) {
      const std::vector<float> aligned = rotated_in_chunks(rate, samples, {0});
      for (const misalignment& m : cases) {
        SCOPED_TRACE(kernel + ", rate " + std::to_string(rate) + ", input at +" + std::to_string(m.in) +
                     ", output at +" + std::to_string(m.out) + (m.in_place ? ", in place" : ""));
        // The 8 spare bytes leave room for any offset up to 3 beyond the copied samples.
        std::vector<unsigned char> in_storage(bytes + 8), out_storage(bytes + 8);
        unsigned char* in = in_storage.data() + m.in;
        unsigned char* out = m.in_place ? in : out_storage.data() + m.out;
        std::memcpy(in, samples.data(), bytes);
        wavrot_rotator* rotator = wavrot_rotator_create(rate);
        for (std::size_t done = 0, chunk = 1; done < samples.size() / 2; done += chunk, chunk = chunk * 3 + 1) {
          chunk = std::min(chunk, samples.size() / 2 - done);
          ASSERT_EQ(wavrot_rotate(rotator, in + 8 * done, out + 8 * done, chunk), WAVROT_OK);
        }
        wavrot_rotator_destroy(rotator);
        // Every offset and every chunking must give the bytes of one aligned call.
        EXPECT_TRUE(same_bytes(std::string_view(reinterpret_cast<const char*>(out), bytes), bytes_of(aligned)));
      }
    }
  }
}

// Each thread has its own rotator and input, one with a negative rate; equal bytes to the lone
// runs show that running together changes neither result.
TEST(LibraryThreads, TwoRotatorsOnTwoThreadsGiveTheBytesOfOne) {
  const std::vector<float> a = samples_of(*find_class("ordinary"), 200000, 1);
  const std::vector<float> b = samples_of(*find_class("sparse-special"), 200000, 2);
  const std::vector<float> alone_a = rotated_in_chunks(2.5, a, {0});
  const std::vector<float> alone_b = rotated_in_chunks(-1e9, b, {7});
  std::vector<float> together_a, together_b;
  std::thread first([&] { together_a = rotated_in_chunks(2.5, a, {0}); });
  std::thread second([&] { together_b = rotated_in_chunks(-1e9, b, {7}); });
  first.join();
  second.join();
  EXPECT_TRUE(same_bytes(bytes_of(together_a), bytes_of(alone_a)));
  EXPECT_TRUE(same_bytes(bytes_of(together_b), bytes_of(alone_b)));
}

TEST(LibraryKernels, ListTheKernelsThenTheReferenceAndSwitchBack) {
  const std::vector<std::string> kernels = library_kernels();
  // The list holds at least one wide kernel and always ends with "reference".
  ASSERT_GE(kernels.size(), 2u);
  EXPECT_EQ(kernels.back(), "reference");
  const std::string widest = kernels.front();
  // Before any choice the first listed kernel is the one in use.
  EXPECT_EQ(wavrot_kernel(), widest);
  for (const std::string& kernel : kernels) {
    ASSERT_EQ(wavrot_set_kernel(kernel.c_str()), WAVROT_OK);
    EXPECT_EQ(wavrot_kernel(), kernel);
  }
  // A null name goes back to that first kernel rather than being refused.
  ASSERT_EQ(wavrot_set_kernel(nullptr), WAVROT_OK);
  EXPECT_EQ(wavrot_kernel(), widest);
}

TEST(LibraryRotator, StepIsTheToolsAndANewRateKeepsThePhase) {
  wavrot_rotator* rotator = wavrot_rotator_create(2.5);
  double step = 0.0, phase = 1.0;
  ASSERT_EQ(wavrot_rotator_get_phase_step(rotator, &step), WAVROT_OK);
  // Compared by bits: 2·pi·2.5/125, evaluated left to right in double, which is pi/25, about
  // 0.12566.
  EXPECT_EQ(std::bit_cast<std::uint64_t>(step), std::bit_cast<std::uint64_t>(2 * 3.141592653589793 * 2.5 / 125));
  ASSERT_EQ(wavrot_rotator_get_phase(rotator, &phase), WAVROT_OK);
  // Checking the bits tells +0.0 from -0.0.
  EXPECT_EQ(std::bit_cast<std::uint64_t>(phase), 0u) << "+0.0 before the first frame";

  // Rate 1 for 100 frames, then rate 3 for 100: the second part goes on from
  // the phase the first reached.
  const std::vector<float> samples = samples_of(*find_class("ordinary"), 200, 5);
  std::vector<float> out(samples.size()), expected(samples.size());
  ASSERT_EQ(wavrot_rotator_set_rate(rotator, 1.0), WAVROT_OK);
  ASSERT_EQ(wavrot_rotate(rotator, samples.data(), out.data(), 100), WAVROT_OK);
  // The phase reached after 100 frames at rate 1 is read back before the rate changes.
  ASSERT_EQ(wavrot_rotator_get_phase(rotator, &phase), WAVROT_OK);
  ASSERT_EQ(wavrot_rotator_set_rate(rotator, 3.0), WAVROT_OK);
  ASSERT_EQ(wavrot_rotate(rotator, samples.data() + 200, out.data() + 200, 100), WAVROT_OK);

  wavrot_rotator* reference = wavrot_rotator_create(1.0);
  ASSERT_EQ(wavrot_rotate(reference, samples.data(), expected.data(), 100), WAVROT_OK);
  // A fresh rotator at rate 3, set to that phase, must reproduce the second part; this holds only
  // if set_rate kept the phase instead of resetting it.
  wavrot_rotator* resumed = wavrot_rotator_create(3.0);
  ASSERT_EQ(wavrot_rotator_set_phase(resumed, phase), WAVROT_OK);
  ASSERT_EQ(wavrot_rotate(resumed, samples.data() + 200, expected.data() + 200, 100), WAVROT_OK);
  EXPECT_TRUE(same_bytes(bytes_of(out), bytes_of(expected)));
  for (wavrot_rotator* r : {rotator, reference, resumed}) wavrot_rotator_destroy(r);
}

TEST(LibraryVersion, IsTheProjectsVersion) { EXPECT_STREQ(wavrot_version(), WAVROT_PROJECT_VERSION); }

// The README's table of df.txt examples and the edges of the item rules.
struct rate_text {
  // Exactly the bytes written to df.txt.
  std::string_view bytes;
  double rate;
};

constexpr double infinity = std::numeric_limits<double>::infinity();
// As the table shows, reading stops at a comma, space, CR or 0x1A and keeps what came before; a
// leading BOM or newline gives 0. "1.5D2" is 150, "&H1F", "&B101" and "&O17" are 31, 5 and 15,
// while "0x10" and "inf" give 0 but "inf." gives infinity. Overflow keeps its sign as infinity,
// and underflow gives 0.
const rate_text rate_texts[] = {
    {"2.5", 2.5},          {"-1", -1},         {"1,5", 1},         {"\"1.5\"", 1.5},        {"1.5D2", 150},
    {"&H1F", 31},          {"0x10", 0},        {"inf", 0},         {"\xEF\xBB\xBF" "1.5", 0}, {"inf.", infinity},
    {"-1e999", -infinity}, {"", 0},            {"\n2.5", 0},       {" \t7 8", 7},           {"3\r\n4", 3},
    {"1.5\x1A" "9", 1.5},  {"\x1A" "2", 0},    {"0x1.8p1", 3},     {"&B101", 5},            {"&O17", 15},
    {"1e-400", 0},         {"12345678901234567890", 12345678901234567890.0},
    {"2.5\0" "9", 2.5}, // a NUL byte inside the text is data, not its end
};

// The file reader and the in-memory reader must agree bit for bit, so 0.0 against -0.0 would fail,
// and both must equal the table's rate.
TEST(LibraryRateFromText, ReadsTheRateAsTheToolReadsDfTxt) {
  scratch_directory dir;
  for (const rate_text& t : rate_texts) {
    SCOPED_TRACE("text \"" + std::string(t.bytes) + "\"");
    write_file(dir / "df.txt", t.bytes);
    const double from_file = wavrot::read_rate_from((dir / "df.txt").c_str());
    const double from_text = wavrot_rate_from_text(t.bytes.data(), t.bytes.size());
    EXPECT_EQ(std::bit_cast<std::uint64_t>(from_text), std::bit_cast<std::uint64_t>(from_file));
    EXPECT_EQ(from_text, t.rate);
  }
  // A NaN is checked on its own because EXPECT_EQ never finds NaN equal to NaN.
  const std::string nan_text = "nan.";
  EXPECT_TRUE(std::isnan(wavrot_rate_from_text(nan_text.data(), nan_text.size())));
  // A null text with a nonzero length reads as a rate of 0.0.
  EXPECT_EQ(wavrot_rate_from_text(nullptr, 5), 0.0);
}

} // namespace
