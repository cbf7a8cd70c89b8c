#pragma once
// The three binary formats of the model (extended, double, single) and the
// fields of their values.
#include "rotation/reference/extended/extended.hpp"

#include <cstdint>

namespace wavrot::reference::extended_detail {

__extension__ typedef unsigned __int128 uint128;

// A binary floating-point format: p significand bits, the integer bit
// included, and the largest exponent emax. Normal values are 1.f·2^e with
// 1 − emax ≤ e ≤ emax, subnormals continue below in steps of 2^(2 − emax − p).
// The exponent field holds e + emax: 0 for zeros and subnormals, all ones
// (2·emax + 1) for infinities and NaNs.
struct binary_format {
  int precision;
  int max_exponent;

  constexpr int min_exponent() const { return 1 - max_exponent; }
  constexpr int all_ones_exponent() const { return 2 * max_exponent + 1; }
  constexpr std::uint64_t integer_bit() const { return std::uint64_t{1} << (precision - 1); }
  constexpr std::uint64_t quiet_bit() const { return std::uint64_t{1} << (precision - 2); }
};

inline constexpr binary_format extended_format{64, 16383};
inline constexpr binary_format double_format{53, 1023};
inline constexpr binary_format single_format{24, 127};

// A value of one of these formats field by field, with the integer bit
// written out as extended stores it: set in normal values, infinities and
// NaNs, clear in zeros and subnormals.
struct fields {
  bool negative;
  int exponent_field;
  std::uint64_t significand;
};

// A finite value is significand · 2^(this exponent); subnormals share the
// exponent of the smallest normals.
constexpr int last_bit_exponent(binary_format f, int exponent_field) {
  return (exponent_field == 0 ? 1 : exponent_field) - f.max_exponent - (f.precision - 1);
}

// extended's sign_exponent holds the sign at bit 15 and the exponent field
// in the 15 bits below it.
inline constexpr std::uint16_t extended_sign_bit = 0x8000;

constexpr fields fields_of(extended x) {
  return {(x.sign_exponent & extended_sign_bit) != 0, x.sign_exponent & extended_format.all_ones_exponent(),
          x.significand};
}

constexpr extended extended_of(fields v) {
  return {v.significand, static_cast<std::uint16_t>((v.negative ? extended_sign_bit : 0) | v.exponent_field)};
}

} // namespace wavrot::reference::extended_detail
