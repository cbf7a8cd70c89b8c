#pragma once
// Where rounding a double to single can go either way, on the double's bits
// as unsigned integers: magnitudes of doubles order like their bit patterns,
// so one unsigned comparison checks a range. Shared by the sine and cosine
// and by the kernels' doubt tests.
#include <cstdint>

namespace wavrot::fp {
namespace {

// The low 29 bits of a double's significand are what rounding to single
// drops; 2^28 there is the halfway point between two singles.
constexpr std::uint64_t dropped_bits = (std::uint64_t{1} << 29) - 1;
constexpr std::uint64_t halfway = std::uint64_t{1} << 28;
constexpr std::uint64_t sign_bit = 0x8000000000000000;
constexpr std::uint64_t magnitude_bits = 0x7FFFFFFFFFFFFFFF;
constexpr std::uint64_t infinity_bits = 0x7FF0000000000000;
constexpr std::uint64_t smallest_normal_single_bits = 0x3810000000000000; // 2^-126 as a double

// Lanes whose dropped bits lie within `window` units of the halfway point
// (window 0: exactly on it). The window is one number or one per lane.
template <typename vu, typename Window>
inline vu near_halfway(vu value_bits, Window window) {
  return ((value_bits & dropped_bits) - (halfway - window)) <= 2 * window;
}

// Lanes exactly on the halfway point. The result is the comparison itself,
// so that several combine as one mask.
template <typename vu>
inline auto on_halfway(vu value_bits) {
  return (value_bits & dropped_bits) == halfway;
}

} // namespace
} // namespace wavrot::fp
