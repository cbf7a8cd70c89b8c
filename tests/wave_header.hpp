#pragma once
// The canonical header of a stereo 32-bit float WAVE file, which the tests'
// recordings and the benchmarks' begin with.
#include <cstddef>
#include <cstdint>
#include <string>

namespace wavrot_test {

inline constexpr std::size_t canonical_header_length = 44;

// The header of a file of `data_bytes` sample bytes, little-endian; the size
// fields are 32 bits and wrap beyond 4 GiB.
inline std::string wave_header(std::uint32_t data_bytes, std::uint32_t frames_per_second = 48000) {
  std::string h;
  const auto put = [&h](std::uint32_t v, int bytes) {
    for (int k = 0; k < bytes; ++k) h += static_cast<char>(v >> (8 * k));
  };
  h += "RIFF";
  put(36 + data_bytes, 4);
  h += "WAVEfmt ";
  put(16, 4);  // size of the format chunk
  put(3, 2);   // IEEE float
  put(2, 2);   // two channels
  put(frames_per_second, 4);
  put(frames_per_second * 8, 4);
  put(8, 2);   // bytes per frame
  put(32, 2);  // bits per sample
  h += "data";
  put(data_bytes, 4);
  return h;
}

} // namespace wavrot_test
