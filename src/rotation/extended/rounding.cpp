// The rounding point of extended, double and single alike.
#include "rotation/extended/binary_format.hpp"

#include <algorithm>
#include <bit>

namespace wavrot::extended_detail {
namespace {

int bit_width(uint128 x) {
  const auto high = static_cast<std::uint64_t>(x >> 64);
  return high != 0 ? 64 + std::bit_width(high) : std::bit_width(static_cast<std::uint64_t>(x));
}

} // namespace

fields round_to_format(binary_format f, bool negative, uint128 magnitude, int exponent, bool sticky) {
  const int p = f.precision;
  if (magnitude == 0) return {negative, 0, 0}; // an exact zero: sticky needs a magnitude of 2^p or more

  // The exact value lies in [2^e, 2^(e+1)). Its rounded last bit weighs 2^last:
  // p − 1 places below 2^e, or the subnormal spacing where that is larger.
  const int e = exponent + bit_width(magnitude) - 1;
  int last = std::max(e, f.min_exponent()) - (p - 1);
  const int dropped = last - exponent; // low bits of the magnitude that do not fit

  uint128 kept;
  if (dropped <= 0) {
    kept = magnitude << -dropped; // fits in p bits: exact
  } else if (dropped > 128) {
    return {negative, 0, 0}; // the whole value lies below half the smallest subnormal
  } else {
    // The highest dropped bit is the rounding bit; sticky gathers those below it.
    const uint128 with_rounding_bit = magnitude >> (dropped - 1);
    const bool rounding_bit = (with_rounding_bit & 1) != 0;
    sticky = sticky || (magnitude & ((uint128{1} << (dropped - 1)) - 1)) != 0;
    kept = with_rounding_bit >> 1;
    if (rounding_bit && (sticky || (kept & 1) != 0)) ++kept; // above halfway, or a tie to an odd neighbour
    if (kept == uint128{1} << p) { // rounded up to the next power of two
      kept >>= 1;
      ++last;
    }
  }

  const auto significand = static_cast<std::uint64_t>(kept);
  if (significand < f.integer_bit()) return {negative, 0, significand}; // subnormal, or rounded to zero
  const int exponent_field = last + (p - 1) + f.max_exponent;
  if (exponent_field >= f.all_ones_exponent()) return {negative, f.all_ones_exponent(), f.integer_bit()}; // infinity
  return {negative, exponent_field, significand};
}

} // namespace wavrot::extended_detail
