#include "sample_path.hpp"

#include "library/stream_rotator.hpp"
#include "sound_file.hpp"

#include <algorithm>
#include <optional>
#include <string_view>

namespace wavrot {

namespace {

// The header ends with the first "data" tag and the data chunk's size after it.
constexpr std::string_view data_tag = "data";
constexpr std::size_t chunk_size_bytes = 4;
static_assert(longest_header_length == search_window_length + chunk_size_bytes);

// Where the first tag starts, or npos.
std::size_t data_tag_at(const unsigned char* window, std::size_t length) {
  return std::string_view(reinterpret_cast<const char*>(window), length).find(data_tag);
}

} // namespace

std::size_t header_length_of(const unsigned char* window, std::size_t length) {
  const std::size_t tag = data_tag_at(window, length);
  return tag == std::string_view::npos ? no_tag_header_length : tag + data_tag.size() + chunk_size_bytes;
}

std::uint64_t count_frames(std::uint64_t input_length, std::size_t header_length) {
  if (input_length < header_length + frame_bytes) return 0;
  return (input_length - header_length) / frame_bytes;
}

namespace {

// Whether the header found in `got` bytes, fewer than the file held when it
// was opened, is the file's own: all of it must have come, and where it ends
// must be sure. A tag among the bytes read is also the first of the whole
// window; without one, the bytes that did not come may have held it.
bool header_in_hand(const unsigned char* head, std::size_t got, std::size_t header_length,
                    std::uint64_t input_length) {
  const bool tag_found = data_tag_at(head, std::min(got, search_window_length)) != std::string_view::npos;
  const bool window_whole = got >= std::min<std::uint64_t>(search_window_length, input_length);
  return got >= header_length && (tag_found || window_whole);
}

} // namespace

std::optional<std::size_t> pass_header(input_file& input, output_file& output) {
  // One read takes the window and the longest header with it, so the header
  // is written only once every byte of it is in hand, or not at all.
  unsigned char head[longest_header_length];
  const std::size_t got = input.read(head, sizeof head);
  if (input.read_failed()) return std::nullopt;
  const std::size_t header_length = header_length_of(head, std::min(got, search_window_length));

  // Fewer bytes than the file held at open: it was cut since.
  if (got < std::min<std::uint64_t>(sizeof head, input.length())) {
    input.note_short_read();
    if (!header_in_hand(head, got, header_length, input.length())) return std::nullopt;
  }
  // A file shorter than its header is copied whole.
  output.write(head, std::min(header_length, got));
  // The frames start right after the header, within the bytes just read.
  input.seek(header_length);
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
  stream_rotator rotator(phase_step);
  while (remaining > 0) {
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(remaining, block_frames));
    const std::size_t n = read_block(input, samples_block, wanted);
    rotator.rotate(settings.kernel, samples_block, rotated_block, n);
    if (!output.write(rotated_block, n * frame_bytes) || n < wanted) return;
    remaining -= n;
  }
}

} // namespace wavrot
