#pragma once
// The bits of a double or a single, for comparing results to the bit.
#include <bit>
#include <cstdint>

namespace wavrot_test {

inline std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }
inline std::uint32_t bits(float x) { return std::bit_cast<std::uint32_t>(x); }

} // namespace wavrot_test
