// The library against the built tool: recordings of every sample class and
// the mixed recording of tests/mixed_recording.cpp, at the crafted rates that
// compare_platforms.sh also runs, are rotated by the tool and then through
// the C interface in calls of 1, 7 and 65536 frames and of random sizes, in
// place, and resumed halfway from another rotator's phase, with every kernel
// the processor runs: each time the tool's frames, to the bit.
#include "library_streams.hpp"
#include "run_tool.hpp"
#include "sample_classes.hpp"
#include "shards.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace wavrot_test;

// As df.txt holds them: phases that meet the multiples of pi/2, stay tiny,
// grow huge or overflow, are infinite or NaN, and a few ordinary ones.
constexpr const char* crafted_rates[] = {"0",      "1",     "62.5",  "31.25",    "0.7",  "-3e7",  "1e12",
                                         "1e15",   "1e-30", "1e-300", "4.9e-324", "1e308", "1.7976931348623157e308",
                                         "inf.",   "-1e999", "nan.",  "2.5",      "1e-7", "12345.678"};

constexpr std::size_t header_bytes = 44;

// Frames per recording: the mixed recording's four kinds of stretch at full
// size, fewer where the differential tests are cut down (sanitizers, qemu).
std::size_t recording_frames() {
  const auto setting = differential_frames_setting();
  return setting ? static_cast<std::size_t>(std::clamp<std::uint64_t>(*setting / 20, 1000, 12000)) : 12000;
}

struct named_samples {
  std::string name;
  std::vector<float> samples;
};

std::vector<float> floats_of(std::string_view bytes) {
  std::vector<float> samples(bytes.size() / sizeof(float));
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  return samples;
}

std::string_view bytes_of(const std::vector<float>& samples) {
  return {reinterpret_cast<const char*>(samples.data()), samples.size() * sizeof(float)};
}

// The recordings' samples: one of each class, and the mixed recording as its
// program writes it.
const std::vector<named_samples>& recordings() {
  static const std::vector<named_samples> all = [] {
    std::vector<named_samples> made;
    const std::size_t frames = recording_frames();
    for (const sample_class& c : sample_classes) made.push_back({std::string(c.name), samples_of(c, frames, 7)});
    scratch_directory dir;
    run_options options;
    options.binary = MIXED_RECORDING;
    const tool_result result = run_patiently(dir.path(), {"mixed.wav", std::to_string(frames), "7"}, options);
    EXPECT_EQ(result.status, 0) << result.err;
    made.push_back({"mixed", floats_of(std::string_view(read_file(dir / "mixed.wav")).substr(header_bytes))});
    return made;
  }();
  return all;
}

class LibraryAgainstTool : public ::testing::TestWithParam<const char*> {};

TEST_P(LibraryAgainstTool, EveryWayOfCallingGivesTheToolsFrames) {
  const std::string rate_text = GetParam();
  const double rate = wavrot_rate_from_text(rate_text.data(), rate_text.size());
  scratch_directory dir;
  write_file(dir / "df.txt", rate_text + "\n");
  for (const named_samples& recording : recordings()) {
    SCOPED_TRACE("recording " + recording.name);
    const std::vector<float>& samples = recording.samples;
    const std::size_t frames = samples.size() / 2;
    write_file(dir / "rec.wav", wave_header(static_cast<std::uint32_t>(8 * frames)) + sample_bytes(samples));
    const tool_result result = run_patiently(dir.path(), {"rec.wav"});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string tool_frames = read_file(dir / "rec_rot.wav").substr(header_bytes);

    for (const std::string& kernel : library_kernels()) {
      SCOPED_TRACE("kernel " + kernel);
      const kernel_in_use in_use(kernel);
      for (const std::size_t chunk : {1, 7, 65536, 0}) {
        SCOPED_TRACE("calls of " + (chunk > 0 ? std::to_string(chunk) : std::string("random sizes")) + " frames");
        EXPECT_TRUE(same_bytes(bytes_of(rotated_in_chunks(rate, samples, {chunk})), tool_frames));
      }

      std::vector<float> in_place = samples;
      wavrot_rotator* whole = wavrot_rotator_create(rate);
      rotate_in_chunks(whole, in_place.data(), in_place.data(), frames, {0});
      EXPECT_TRUE(same_bytes(bytes_of(in_place), tool_frames)) << "in place";

      // A second rotator takes over halfway, from the phase the first reached.
      const std::size_t half = frames / 2;
      std::vector<float> out(samples.size());
      wavrot_rotator* first = wavrot_rotator_create(rate);
      wavrot_rotator* second = wavrot_rotator_create(rate);
      ASSERT_EQ(wavrot_rotate(first, samples.data(), out.data(), half), WAVROT_OK);
      double phase = 0.0;
      ASSERT_EQ(wavrot_rotator_get_phase(first, &phase), WAVROT_OK);
      ASSERT_EQ(wavrot_rotator_set_phase(second, phase), WAVROT_OK);
      ASSERT_EQ(wavrot_rotate(second, samples.data() + 2 * half, out.data() + 2 * half, frames - half), WAVROT_OK);
      EXPECT_TRUE(same_bytes(bytes_of(out).substr(8 * half), std::string_view(tool_frames).substr(8 * half)))
          << "resumed halfway";
      for (wavrot_rotator* r : {whole, first, second}) wavrot_rotator_destroy(r);
    }
  }
}

std::string test_name(const ::testing::TestParamInfo<const char*>& info) {
  std::string name = std::to_string(info.index) + "_";
  for (const char c : std::string_view(info.param)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(CraftedRates, LibraryAgainstTool, ::testing::ValuesIn(crafted_rates), test_name);

} // namespace
