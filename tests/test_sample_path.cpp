// The sample path: the header's length from the search window, the frame
// count, and the header pass and the frame loop on files. (The model's own
// rotation of a frame is tested in test_reference_model.)
#include "bits.hpp"
#include "rotation/kernel_choice.hpp"
#include "rotation/reference/reference_model.hpp"
#include "sample_path.hpp"
#include "sound_file.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace wavrot;
using wavrot_test::bits;
using namespace wavrot::reference;

struct header_case {
  std::string window;
  std::size_t header_length;
};

TEST(HeaderPass, HeaderLengthFromSearchWindow) {
  const std::string pad252(252, 'x');
  const header_case cases[] = {
      {"", 7},
      {"dat", 7},
      {"data", 8},
      {std::string(36, 'h') + "data", 44},
      {pad252 + "data", 260},
      {pad252 + "xdat", 7}, // the tag cut off by the end of the window
      {"DATA Data", 7},
      {"xxdataxxdata", 10}, // the first occurrence wins
      {std::string("\0\0data", 6), 10},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(header_length_of(reinterpret_cast<const unsigned char*>(c.window.data()), c.window.size()),
              c.header_length)
        << c.window.size() << " bytes";
  }
}

TEST(FrameCount, CompleteFramesOnly) {
  struct count_case {
    std::uint64_t length;
    std::size_t header_length;
    std::uint64_t frames;
  };
  const count_case cases[] = {
      {0, 7, 0},
      {14, 7, 0},
      {15, 7, 1},
      {1000, 7, 124},
      {44 + 8 * 10 + 7, 44, 10},
      {4, 260, 0},
      {(std::uint64_t{1} << 40) + 44 + 7, 44, std::uint64_t{1} << 37}, // far beyond 4 GiB
  };
  for (const auto& c : cases) EXPECT_EQ(count_frames(c.length, c.header_length), c.frames) << c.length;
}

// Runs the header pass and the frame loop on a file and returns the output.
class SamplePathFiles : public wavrot_test::scratch_test {
 protected:
  std::string process(const std::string& content, double rate, std::size_t* header_length = nullptr) {
    write("in.wav", content);
    input_file input;
    EXPECT_TRUE(input.open(path_of("in.wav")));
    output_file output;
    EXPECT_TRUE(output.create(path_of("out.wav"), input));
    const std::size_t length = pass_header(input, output).value_or(0);
    if (header_length) *header_length = length;
    rotate_frames(input, output, compute_phase_step(rate), length, {widest_kernel(), {}});
    output.close();
    EXPECT_EQ(output.failure(), "");
    EXPECT_EQ(input.failure(), "");
    return read("out.wav");
  }
};

TEST_F(SamplePathFiles, ShortInputsAreCopiedWhole) {
  for (const std::string& content : {std::string(), std::string("ab\0", 3), std::string(20, 'z') + "data\1\2"}) {
    EXPECT_EQ(process(content, 1.0), content) << content.size() << " bytes";
  }
}

TEST_F(SamplePathFiles, NoTagMeansSevenByteHeaderAndRemainderDropped) {
  std::string content(1000, '\0');
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 + 1);
  std::size_t header_length = 0;
  const std::string out = process(content, 0.0, &header_length);
  EXPECT_EQ(header_length, 7u);
  ASSERT_EQ(out.size(), 999u);
  EXPECT_EQ(out.substr(0, 7), content.substr(0, 7));
}

TEST_F(SamplePathFiles, LateTagTakesBytesBeyondTheWindow) {
  std::string content(252, 'x');
  content += "data";
  content += std::string("\x11\x22\x33\x44", 4);
  std::vector<float> frames = {1.0f, 0.0f, 0.0f, 1.0f};
  content.append(reinterpret_cast<const char*>(frames.data()), frames.size() * 4);
  content += "rem";
  std::size_t header_length = 0;
  const std::string out = process(content, 1.0, &header_length);
  EXPECT_EQ(header_length, 260u);
  ASSERT_EQ(out.size(), 260u + 16u);
  EXPECT_EQ(out.substr(0, 260), content.substr(0, 260));
  float x1 = 0;
  std::memcpy(&x1, out.data() + 260, 4);
  EXPECT_EQ(bits(x1), 0x3F7FAD3Au);
}

} // namespace
