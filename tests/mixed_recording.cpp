// mixed_recording: writes a recording that reaches every path of the frame
// rotation, for comparing the tool's builds for different processors:
//
//   mixed_recording OUT.wav FRAMES [SEED]
//
// A complex tone of amplitude 0.5 after the canonical 44-byte header, in
// stretches of 3000 frames that take turns: the tone alone; the tone with one
// frame in 16 replaced; special samples only; and the tone scaled down to
// tiny and subnormal values. A special sample is a NaN (quiet or signalling,
// either sign, any payload), an infinity, a signed zero, a subnormal, the
// largest or smallest normal single, a value near a power of two, or any bit
// pattern at all.
#include "sample_classes.hpp"
#include "wave_header.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The same numbers on every processor and library, unlike <random>'s
// distributions.
using wavrot_test::splitmix64;

std::uint32_t special_sample(splitmix64& random) {
  const std::uint64_t r = random.next();
  const std::uint32_t sign = static_cast<std::uint32_t>(r >> 63) << 31;
  const std::uint32_t low = static_cast<std::uint32_t>(r >> 8) & 0x7FFFFF;
  switch (r % 10) {
    case 0: return sign | 0x7FC00000 | (low & 0x3FFFFF);         // quiet NaN
    case 1: return sign | 0x7F800000 | ((low & 0x3FFFFF) | 1);   // signalling NaN
    case 2: return sign | 0x7F800000;                            // infinity
    case 3: return sign;                                         // zero
    case 4: return sign | low;                                   // subnormal
    case 5: return sign | 0x7F7FFFFF;                            // largest single
    case 6: return sign | 0x00800000;                            // smallest normal
    case 7: return sign | (static_cast<std::uint32_t>(1 + r % 253) << 23) | (low & 0x3);  // near a power of two
    default: return static_cast<std::uint32_t>(r >> 16);         // any bits
  }
}

void put_u32(std::vector<unsigned char>& out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<unsigned char>(v >> shift));
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: mixed_recording OUT.wav FRAMES [SEED]\n");
    return 2;
  }
  const std::uint64_t frames = std::strtoull(argv[2], nullptr, 10);
  splitmix64 random{argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1};
  const std::string header = wavrot_test::wave_header(static_cast<std::uint32_t>(8 * frames));
  std::vector<unsigned char> out(header.begin(), header.end());
  for (std::uint64_t k = 0; k < frames; ++k) {
    const double turn = 0.0123 * static_cast<double>(k);
    std::uint32_t a, b;
    const int stretch = static_cast<int>((k / 3000) % 4);
    const double amplitude = stretch == 3 ? 0x1p-140 : 0.5;
    const float ta = static_cast<float>(amplitude * std::cos(turn)), tb = static_cast<float>(amplitude * std::sin(turn));
    std::memcpy(&a, &ta, 4);
    std::memcpy(&b, &tb, 4);
    if (stretch == 1 && random.next() % 16 == 0) (random.next() % 2 ? a : b) = special_sample(random);
    if (stretch == 2) {
      a = special_sample(random);
      b = special_sample(random);
    }
    put_u32(out, a);
    put_u32(out, b);
  }
  std::FILE* file = std::fopen(argv[1], "wb");
  if (!file || std::fwrite(out.data(), 1, out.size(), file) != out.size() || std::fclose(file) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
