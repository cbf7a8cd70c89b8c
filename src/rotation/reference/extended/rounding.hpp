#pragma once
// The rounding point of extended, double and single alike: every result of
// the arithmetic and every conversion is rounded here, once. Inline, so that
// each caller gets it folded for its format.
#include "rotation/reference/extended/binary_format.hpp"

#include <algorithm>
#include <bit>

namespace wavrot::reference::extended_detail {

inline int leading_zeros(uint128 x) {
  const auto high = static_cast<std::uint64_t>(x >> 64);
  return high != 0 ? std::countl_zero(high) : 64 + std::countl_zero(static_cast<std::uint64_t>(x));
}

// (−1)^negative · (magnitude + δ) · 2^exponent rounded once to the nearest
// value of format f, ties to even, where δ is 0 without sticky and lies
// strictly between 0 and 1 with it (the exact value has nonzero bits below
// the magnitude). With sticky, the magnitude must be at least 2^p so that δ
// stays below the rounding bit. Subnormal results are rounded at their own
// last bit (gradual underflow); beyond the largest finite value the result
// is infinity.
[[gnu::always_inline]] inline fields round_to_format(binary_format f, bool negative, uint128 magnitude, int exponent, bool sticky) {
  const int p = f.precision;
  if (magnitude == 0) return {negative, 0, 0}; // an exact zero: sticky needs a magnitude of 2^p or more

  // Shift the top bit to bit 127; it weighs 2^top.
  const int shift = leading_zeros(magnitude);
  uint128 bits = magnitude << shift;
  int top = exponent + 127 - shift;
  // Below the normal range bit 127 stays at 2^emin, so that the subnormal's
  // last bit is rounded; the bits shifted out go into the sticky flag.
  if (top < f.min_exponent()) {
    const int down = f.min_exponent() - top;
    sticky |= down >= 128 ? bits != 0 : (bits << (128 - down)) != 0;
    bits = down >= 128 ? 0 : bits >> down;
    top = f.min_exponent();
  }

  // Keep bits 127..128−p; bit 127−p is the rounding bit, the ones below it
  // join the sticky flag. Round up above halfway, and at a tie to an odd
  // neighbour (without branches: which way it goes is as good as random).
  uint128 kept = bits >> (128 - p);
  const bool rounding_bit = ((bits >> (127 - p)) & 1) != 0;
  sticky |= (bits << (p + 1)) != 0;
  kept += rounding_bit & (sticky | ((kept & 1) != 0));
  if ((kept >> p) != 0) { // rounded up to 2^p: one bit fewer below the top
    kept >>= 1;
    ++top;
  }

  const auto significand = static_cast<std::uint64_t>(kept);
  if (significand < f.integer_bit()) return {negative, 0, significand}; // subnormal, or rounded to zero
  const int exponent_field = top + f.max_exponent;
  if (exponent_field >= f.all_ones_exponent()) return {negative, f.all_ones_exponent(), f.integer_bit()}; // infinity
  return {negative, exponent_field, significand};
}

} // namespace wavrot::reference::extended_detail
