#include "sample_path.hpp"

#include "rotation/block_rotation.hpp"
#include "sound_file.hpp"

#include <algorithm>
#include <string_view>

namespace wavrot {

namespace {

// The header ends with the first "data" tag and the data chunk's size after it.
constexpr std::string_view data_tag = "data";
constexpr std::size_t chunk_size_bytes = 4;

} // namespace

std::size_t header_length_of(const unsigned char* window, std::size_t length) {
  const std::string_view bytes(reinterpret_cast<const char*>(window), length);
  const std::size_t tag = bytes.find(data_tag);
  return tag == std::string_view::npos ? no_tag_header_length : tag + data_tag.size() + chunk_size_bytes;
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
  // After a failed read the header's length is not known.
  if (input.read_failed()) return header_length;
  // Room for the longest header: a tag at the window's end, and the size after it.
  unsigned char header[search_window_length + chunk_size_bytes];
  const std::size_t copied = input.read(header, header_length);
  if (copied > 0) output.write(header, copied);
  return header_length;
}

namespace {

// The two blocks of the frame loop. Static, so that nothing is allocated once
// the files are open: the tool runs the loop once, on one thread.
float samples_block[2 * block_frames];
float rotated_block[2 * block_frames];

// Reads n frames into the block and returns how many can be rotated. When the
// file ends early, a sample with missing bytes becomes 0.0 and all n count;
// after a read error only the whole frames read before it do.
std::size_t read_block(input_file& input, float* samples, std::size_t n) {
  const std::size_t wanted = n * frame_bytes;
  const std::size_t got = input.read(samples, wanted);
  if (got == wanted) return n;
  if (input.read_failed()) return got / frame_bytes;
  const std::size_t whole_samples = got / sizeof(float);
  std::fill(samples + whole_samples, samples + 2 * n, 0.0f);
  input.note_short_read();
  return n;
}

} // namespace

void rotate_frames(input_file& input, output_file& output, double phase_step, std::size_t header_length,
                   const frame_loop_settings& settings) {
  std::uint64_t remaining = count_frames(input.length(), header_length);
  if (settings.frame_count_fixed) settings.frame_count_fixed();
  if (input.read_failed()) return;
  double phase = +0.0;
  while (remaining > 0) {
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(remaining, block_frames));
    const std::size_t n = read_block(input, samples_block, wanted);
    rotate_block(settings.kernel, samples_block, rotated_block, n, phase, phase_step);
    if (!output.write(rotated_block, n * frame_bytes) || n < wanted) return;
    remaining -= n;
  }
}

} // namespace wavrot
