#pragma once
// Samples of one class each, for testing and timing the kernels and the
// whole tool on recordings whose samples are not ordinary numbers: what an
// overflowing receiver (NaN, infinity), a decaying filter (subnormals) or
// near-silence (tiny values) writes. The same bits on every machine (splitmix64, no
// <random> distributions).
#include "splitmix64.hpp"

#include <array>
#include <bit>
#include <cstdint>
#include <string_view>
#include <vector>

namespace wavrot_test {


// [1, 2) with 23 random fraction bits, as a single's bits.
inline std::uint32_t one_to_two(std::uint64_t r) { return 0x3F800000u | static_cast<std::uint32_t>(r & 0x7FFFFF); }
inline std::uint32_t sign_of(std::uint64_t r) { return static_cast<std::uint32_t>(r >> 63) << 31; }

inline std::uint32_t ordinary_sample(std::uint64_t r) { // uniform in [-1, 1]
  return std::bit_cast<std::uint32_t>(std::bit_cast<float>(one_to_two(r)) - 1.0f) | sign_of(r);
}
inline std::uint32_t tiny_sample(std::uint64_t r) { // 2^-84 .. 2^-82, about 1e-25
  return sign_of(r) | (static_cast<std::uint32_t>(127 - 84 + (r >> 40) % 2) << 23) | static_cast<std::uint32_t>(r & 0x7FFFFF);
}
inline std::uint32_t subnormal_sample(std::uint64_t r) { return sign_of(r) | (1 + static_cast<std::uint32_t>(r % 0x7FFFFF)); }
inline std::uint32_t nan_sample(std::uint64_t r) { // quiet or signalling, any payload
  return sign_of(r) | 0x7F800000u | (1 + static_cast<std::uint32_t>(r % 0x7FFFFF));
}
inline std::uint32_t infinite_sample(std::uint64_t r) { return sign_of(r) | 0x7F800000u; }

// One sample in a hundred frames (one in two hundred samples) special, the
// rest ordinary.
inline std::uint32_t sparse_special_sample(std::uint64_t r) {
  if (r % 200 != 0) return ordinary_sample(r);
  const std::uint64_t s = r / 200;
  switch (s % 4) {
    case 0: return nan_sample(s);
    case 1: return infinite_sample(s);
    case 2: return subnormal_sample(s);
    default: return tiny_sample(s);
  }
}

struct sample_class {
  std::string_view name;
  std::uint32_t (*sample)(std::uint64_t random_bits);
};

inline constexpr std::array<sample_class, 7> sample_classes = {{
    {"ordinary", ordinary_sample},
    {"tiny", tiny_sample},
    {"random-bits", [](std::uint64_t r) { return static_cast<std::uint32_t>(r >> 32); }},
    {"sparse-special", sparse_special_sample},
    {"subnormal", subnormal_sample},
    {"nan", nan_sample},
    {"infinity", infinite_sample},
}};

inline const sample_class* find_class(std::string_view name) {
  for (const auto& c : sample_classes) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

// n samples of class c (two a frame, interleaved), as singles or their bits.
template <typename Out>
void fill_samples(const sample_class& c, Out* out, std::uint64_t n, splitmix64& random) {
  for (std::uint64_t i = 0; i < n; ++i) out[i] = std::bit_cast<Out>(c.sample(random.next()));
}

// The samples of `frames` frames of class c, from the generator seeded with `seed`.
inline std::vector<float> samples_of(const sample_class& c, std::size_t frames, std::uint64_t seed) {
  std::vector<float> samples(2 * frames);
  splitmix64 random{seed};
  fill_samples(c, samples.data(), samples.size(), random);
  return samples;
}

} // namespace wavrot_test
