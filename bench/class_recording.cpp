// class_recording: writes a recording whose samples are all of one class,
// after the canonical 44-byte header:
//
//   class_recording OUT.wav FRAMES CLASS [SEED]
//
// CLASS is one of ordinary, tiny, random-bits, sparse-special, subnormal,
// nan, infinity (tests/sample_classes.hpp).
#include "sample_classes.hpp" // tests/
#include "wave_header.hpp"    // tests/

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  const wavrot_test::sample_class* c = argc >= 4 ? wavrot_test::find_class(argv[3]) : nullptr;
  if (c == nullptr) {
    std::fprintf(stderr, "usage: class_recording OUT.wav FRAMES CLASS [SEED]\nclasses:");
    for (const auto& k : wavrot_test::sample_classes) std::fprintf(stderr, " %.*s", static_cast<int>(k.name.size()), k.name.data());
    std::fprintf(stderr, "\n");
    return 2;
  }
  const std::uint64_t frames = std::strtoull(argv[2], nullptr, 10);
  wavrot_test::splitmix64 random{argc > 4 ? std::strtoull(argv[4], nullptr, 10) : 1};
  std::FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  const std::string header = wavrot_test::wave_header(static_cast<std::uint32_t>(8 * frames));
  std::fwrite(header.data(), 1, header.size(), file);
  std::vector<std::uint32_t> block(1 << 16); // little-endian processors only, as the tool itself
  for (std::uint64_t done = 0; done < 2 * frames; done += block.size()) {
    const std::uint64_t n = std::min<std::uint64_t>(block.size(), 2 * frames - done);
    wavrot_test::fill_samples(*c, block.data(), n, random);
    std::fwrite(block.data(), 4, n, file);
  }
  if (std::fclose(file) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
