// An input larger than 4 GiB, end to end with the built tool. The input is a
// sparse file, but the output is written in full, so the test needs some
// 4 GiB of free disk and skips with a message without it. It carries the
// ctest label "long".
#include "rotation/reference/reference_model.hpp"
#include "run_tool.hpp"
#include "sample_path.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace wavrot_test;

constexpr double rate = 0.7;

// The frame count does not fit 32 bits of bytes, and its low 32 bits of bytes
// would give just 1000 frames.
constexpr std::uint64_t frame_count = (std::uint64_t{1} << 29) + 1000;
constexpr std::uint64_t header_length = canonical_header_length;
constexpr std::uint64_t output_length = header_length + 8 * frame_count;
constexpr std::uint64_t input_length = output_length + 5;  // 5 bytes of remainder
// The frame whose bytes straddle offset 2^32.
constexpr std::uint64_t straddling_frame = ((std::uint64_t{1} << 32) - header_length) / 8;

// Frames with samples, at the start, around offset 2^32 and at the end; all
// others are zero.
bool planted(std::uint64_t k) {
  return k < 8 || (k + 4 >= straddling_frame && k < straddling_frame + 4) || k + 8 >= frame_count;
}

std::vector<std::uint64_t> planted_frames() {
  std::vector<std::uint64_t> frames;
  for (std::uint64_t k = 0; k < 8; ++k) frames.push_back(k);
  for (std::uint64_t k = straddling_frame - 4; k < straddling_frame + 4; ++k) frames.push_back(k);
  for (std::uint64_t k = frame_count - 8; k < frame_count; ++k) frames.push_back(k);
  return frames;
}

std::array<float, 2> planted_samples(std::uint64_t k) {
  return {static_cast<float>(1 + k % 7) / 3.0f, -static_cast<float>(k % 5) - 0.5f};
}

void put(int fd, const void* bytes, std::size_t n, std::uint64_t offset) {
  ASSERT_EQ(::pwrite(fd, bytes, n, static_cast<off_t>(offset)), static_cast<ssize_t>(n));
}

TEST(LargeInput, BeyondFourGibibytesEveryFrameCountedAndRotated) {
  scratch_directory dir;
  const std::uint64_t needed = output_length + (std::uint64_t{1} << 30);
  const fs::space_info space = fs::space(dir.path());
  if (space.available < needed) {
    GTEST_SKIP() << "input beyond 4 GiB not tested: it needs " << (needed >> 20) << " MiB free in "
                 << dir.path().parent_path() << ", which has " << (space.available >> 20) << " MiB";
  }

  const fs::path input = dir / "big.wav";
  const int fd = ::open(input.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(input_length)), 0);
  // The 32-bit size fields cannot hold the sizes; they are copied as they are.
  const std::string header = wave_header(static_cast<std::uint32_t>(8 * frame_count));
  put(fd, header.data(), header.size(), 0);
  for (const std::uint64_t k : planted_frames()) {
    const auto samples = planted_samples(k);
    put(fd, samples.data(), 8, header_length + 8 * k);
  }
  put(fd, "\x7f\x7f\x7f\x7f\x7f", 5, output_length);
  struct stat info {};
  ASSERT_EQ(::fstat(fd, &info), 0);
  ::close(fd);
  if (std::uint64_t(info.st_blocks) * 512 > (std::uint64_t{1} << 30)) {
    GTEST_SKIP() << "input beyond 4 GiB not tested: the file system under " << dir.path() << " has no sparse files";
  }

  write_file(dir / "df.txt", "0.7");
  const tool_result result = run_tool(dir.path(), {"big.wav"}, within(std::chrono::minutes(10)));
  ASSERT_FALSE(result.timed_out);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");

  const fs::path output = dir / "big_rot.wav";
  ASSERT_EQ(fs::file_size(output), output_length);
  const int out_fd = ::open(output.c_str(), O_RDONLY);
  ASSERT_GE(out_fd, 0);
  std::string out_header(header_length, '\0');
  ASSERT_EQ(::read(out_fd, out_header.data(), header_length), static_cast<ssize_t>(header_length));
  EXPECT_TRUE(same_bytes(out_header, header));

  // Every frame, in order, with the phase as the running sum: the planted
  // frames exact, all others zero.
  const double phase_step = wavrot::reference::compute_phase_step(rate);
  double phase = 0.0;
  std::vector<float> chunk(2 * (std::size_t{1} << 20));
  std::uint64_t wrong_frames = 0, first_wrong = 0;
  for (std::uint64_t k = 0; k < frame_count;) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size() / 2, frame_count - k));
    std::size_t got = 0;
    auto* bytes = reinterpret_cast<char*>(chunk.data());
    while (got < 8 * n) {
      const ssize_t r = ::read(out_fd, bytes + got, 8 * n - got);
      ASSERT_GT(r, 0) << "output ends early at frame " << k + got / 8;
      got += static_cast<std::size_t>(r);
    }
    for (std::size_t i = 0; i < n; ++i, ++k) {
      phase = wavrot::reference::advance_phase(phase, phase_step);
      bool right = false;
      if (planted(k)) {
        const auto samples = planted_samples(k);
        float expected[2];
        wavrot::reference::rotate_frame_reference(expected, phase, samples[0], samples[1]);
        right = std::memcmp(expected, &chunk[2 * i], 8) == 0;
      } else {
        right = chunk[2 * i] == 0.0f && chunk[2 * i + 1] == 0.0f;
      }
      if (!right && wrong_frames++ == 0) first_wrong = k;
    }
  }
  ::close(out_fd);
  EXPECT_EQ(wrong_frames, 0u) << "the first wrong frame is frame " << first_wrong;
}

} // namespace
