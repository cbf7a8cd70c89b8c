#pragma once
// The work on the sound data: the header's length and copy, and the frame
// loop that reads, rotates and writes every complete frame.
#include "frame_loop_settings.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace wavrot {

class input_file;
class output_file;

inline constexpr std::size_t search_window_length = 256;
inline constexpr std::size_t no_tag_header_length = 7;
inline constexpr std::size_t frame_bytes = 8;
// A "data" tag that ends the window, and the four size bytes after it.
inline constexpr std::size_t longest_header_length = search_window_length + 4;

// Frames in each read and write of the frame loop, 512 KiB: a tenth faster than
// 128 KiB on an AMD EPYC (1 MiB no faster, 4 MiB slower), and both blocks still
// fit a 1 MiB second-level cache.
inline constexpr std::size_t block_frames = 64 * 1024;

// Header length for the bytes of the search window: up to and including the
// four bytes after the first "data" tag, or 7 when there is none.
std::size_t header_length_of(const unsigned char* window, std::size_t length);

std::uint64_t count_frames(std::uint64_t input_length, std::size_t header_length);

// Copies the header to the output, leaves the input at its end and returns
// its length (7 to 260). When the header cannot be read in full (a read error,
// or a file cut short since it was opened, which also fails the run), nothing
// is written and there is no length: the frames are not to be rotated.
std::optional<std::size_t> pass_header(input_file& input, output_file& output);

// Rotates every complete frame after the header, as `settings` say. Sample
// bytes missing because the file ended early read as 0.0. A read error ends
// the loop after the whole frames read before it, so that every byte written
// is right; after a failed write the rest is not rotated for nothing.
void rotate_frames(input_file& input, output_file& output, double phase_step, std::size_t header_length,
                   const frame_loop_settings& settings);

} // namespace wavrot
