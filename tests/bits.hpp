#pragma once
// The bits of a double or a single, for comparing results to the bit.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace wavrot_test {

inline std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }
inline std::uint32_t bits(float x) { return std::bit_cast<std::uint32_t>(x); }

// The single or double with the given bits.
inline float single_of(std::uint32_t b) { return std::bit_cast<float>(b); }
inline double double_of(std::uint64_t b) { return std::bit_cast<double>(b); }

// How many samples of `actual` differ from `expected` in their bits.
inline std::size_t mismatches(const std::vector<float>& actual, const std::vector<float>& expected) {
  std::size_t count = 0;
  for (std::size_t j = 0; j < actual.size(); ++j) count += bits(actual[j]) != bits(expected[j]);
  return count;
}

} // namespace wavrot_test
