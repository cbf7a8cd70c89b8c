#include "sample_path.hpp"

#include "rotation/block_rotation.hpp"
#include "sound_file.hpp"

#include <algorithm>
#include <string_view>
#include <vector>

namespace wavrot {

std::size_t header_length_of(const unsigned char* window, std::size_t length) {
  const std::string_view bytes(reinterpret_cast<const char*>(window), length);
  const std::size_t tag = bytes.find("data");
  return tag == std::string_view::npos ? no_tag_header_length : tag + 8;
}

std::uint64_t count_frames(std::uint64_t input_length, std::size_t header_length) {
  if (input_length < header_length + frame_bytes) return 0;
  return (input_length - header_length) / frame_bytes;
}

std::size_t pass_header(input_file& input, output_file& output) {
  unsigned char window[search_window_length];
  const std::size_t window_length = input.read(window, sizeof window);
  const std::size_t header_length = header_length_of(window, window_length);

  // A fresh read from the start: a tag late in the window takes bytes past it.
  input.rewind();
  unsigned char header[search_window_length + 4];
  const std::size_t copied = input.read(header, header_length);
  if (copied > 0) output.write(header, copied);
  return header_length;
}

namespace {

// 128 KiB a read and a write: measured a little faster than larger blocks,
// and both buffers stay in the second-level cache.
constexpr std::size_t block_frames = 16 * 1024;

// Reads n frames into the block; a sample with missing bytes becomes 0.0.
void read_block(input_file& input, float* samples, std::size_t n) {
  const std::size_t wanted = n * frame_bytes;
  const std::size_t got = input.read(samples, wanted);
  if (got < wanted) {
    const std::size_t whole_samples = got / sizeof(float);
    std::fill(samples + whole_samples, samples + 2 * n, 0.0f);
    input.note_short_read();
  }
}

} // namespace

void rotate_frames(input_file& input, output_file& output, double phase_step, std::size_t header_length,
                   const frame_loop_settings& settings) {
  std::uint64_t remaining = count_frames(input.length(), header_length);
  if (settings.frame_count_fixed) settings.frame_count_fixed();
  std::vector<float> samples(2 * block_frames);
  std::vector<float> rotated(2 * block_frames);
  double phase = +0.0;
  while (remaining > 0) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(remaining, block_frames));
    read_block(input, samples.data(), n);
    rotate_block(settings.kernel, samples.data(), rotated.data(), n, phase, phase_step);
    if (!output.write(rotated.data(), n * frame_bytes)) return;
    remaining -= n;
  }
}

} // namespace wavrot
