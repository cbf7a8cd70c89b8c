// class_recording: writes a recording whose samples are all of one class,
// after the canonical 44-byte header:
//
//   class_recording OUT.wav FRAMES CLASS [SEED]
//
// CLASS is one of ordinary, tiny, random-bits, sparse-special, subnormal,
// nan, infinity (tests/sample_classes.hpp).
#include "sample_classes.hpp" // tests/

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

void put_u32(std::FILE* file, std::uint32_t v) {
  const unsigned char bytes[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                  static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
  std::fwrite(bytes, 1, 4, file);
}

} // namespace

int main(int argc, char** argv) {
  const wavrot_bench::sample_class* c = argc >= 4 ? wavrot_bench::find_class(argv[3]) : nullptr;
  if (c == nullptr) {
    std::fprintf(stderr, "usage: class_recording OUT.wav FRAMES CLASS [SEED]\nclasses:");
    for (const auto& k : wavrot_bench::sample_classes) std::fprintf(stderr, " %.*s", static_cast<int>(k.name.size()), k.name.data());
    std::fprintf(stderr, "\n");
    return 2;
  }
  const std::uint64_t frames = std::strtoull(argv[2], nullptr, 10);
  wavrot_bench::splitmix64 random{argc > 4 ? std::strtoull(argv[4], nullptr, 10) : 1};
  std::FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  const auto data_bytes = static_cast<std::uint32_t>(8 * frames); // the size field wraps beyond 4 GiB
  std::fwrite("RIFF", 1, 4, file);
  put_u32(file, 36 + data_bytes);
  std::fwrite("WAVEfmt ", 1, 8, file);
  for (std::uint32_t v : {16u, 0x00020003u, 48000u, 48000u * 8, 0x00200008u}) put_u32(file, v);
  std::fwrite("data", 1, 4, file);
  put_u32(file, data_bytes);
  std::vector<std::uint32_t> block(1 << 16); // little-endian processors only, as the tool itself
  for (std::uint64_t done = 0; done < 2 * frames; done += block.size()) {
    const std::uint64_t n = std::min<std::uint64_t>(block.size(), 2 * frames - done);
    wavrot_bench::fill_samples(*c, block.data(), n, random);
    std::fwrite(block.data(), 4, n, file);
  }
  if (std::fclose(file) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
