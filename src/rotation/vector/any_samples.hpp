#pragma once
// Turning samples of every class in the lanes, exactly: zeros, subnormals,
// tiny and huge values, infinities and NaNs, by single c and s.
//
// Finite samples. A product of two finite singles is exact in double: 24 + 24
// significant bits, and a magnitude from 2^-149 · 2^-149 = 2^-298 up to below
// 2^128 · 2^128 = 2^256, all among the normal doubles. So x = a·c − b·s in
// double is the exact X rounded once to 53 bits, where the model rounds it
// once to 64 bits; each is then rounded to single. Let H be a point halfway
// between two neighbouring singles, or the point from which rounding to
// single overflows: every H is a double (25 bits among the normal singles,
// an odd multiple of 2^-150 below them). Rounding is monotone and leaves
// every double as it is, so for X < H both roundings are at most H, and for
// X > H at least H. If the double is not H, the extended value is not H
// either: it would put X within half a unit of extended of H, less than
// half a unit of double on either side of H, and the double would be H. So
// unless the double lies exactly on some H, both lie strictly on the same
// side of every H and round to the same single. That is the one test left:
// whether the double lies on a halfway point of the grid of singles at its
// own magnitude, which below 2^-126 is the grid of subnormal singles.
//
// Infinities and NaNs. With finite c and s no finite product or sum can
// overflow, in double or in extended, so a result is infinite, or NaN, in
// double exactly when it is in the model, an infinity with the same sign.
// Which NaN the model gives depends on the rules of the extended format
// (reference/extended/arithmetic.cpp), which no processor's double
// arithmetic follows: those NaNs are built here from the samples' bits.
#include "rotation/common/single_rounding.hpp"
#include "rotation/vector/doubt_tests.hpp"

#include <bit>
#include <cstdint>
#include <limits>
#include <utility>

namespace wavrot::simd {
namespace {

// ---- Halfway points of subnormal singles ----
//
// Below 2^-126 singles are spaced 2^-149 apart, as they are in the binade
// [2^-126, 2^-125), where a double's unit is 2^-178 and its dropped bits
// (the low 29) see exactly that grid. Adding 2^-126 to a magnitude v below
// 2^-126 moves it into that binade, exactly when v is a multiple of 2^-178,
// as a halfway point (2k + 1)·2^-150 is; subtracting 2^-126 again is exact
// (Sterbenz: the sum and 2^-126 lie within a factor 2), so it tells whether
// the sum was. On the sum's bits the usual test then finds the halfway
// points of the subnormal grid, and none other.
constexpr double smallest_normal_single = 0x1p-126;
static_assert(std::bit_cast<std::uint64_t>(smallest_normal_single) == fp::smallest_normal_single_bits);
static_assert(smallest_normal_single * 0x1p-52 * (fp::dropped_bits + 1) == std::numeric_limits<float>::denorm_min(),
              "the dropped bits of [2^-126, 2^-125) span one subnormal spacing");
static_assert(std::bit_cast<std::uint64_t>(smallest_normal_single + 0x1p-150) ==
                  (fp::smallest_normal_single_bits | fp::halfway),
              "2^-150, the lowest halfway point, shows as one");

// Lanes exactly on a point halfway between two singles at their magnitude,
// normal or subnormal (zero, infinities and NaN are not).
template <typename vi, typename vd>
inline vi on_single_halfway(vd value) {
  const vd magnitude = (vd)((vi)value & fp::magnitude_bits);
  const vd offset = (vd)((vi)(magnitude < smallest_normal_single) & fp::smallest_normal_single_bits);
  const vd moved = magnitude + offset;
  return (vi)(moved - offset == magnitude) & (vi)fp::on_halfway((vi)moved);
}

// ---- The model's NaNs ----
//
// In the model a frame's products and their sum or difference follow the
// extended format's rules for NaN operands and invalid operations; every NaN
// there is quiet (a single turns quiet when it becomes extended, and the
// default NaN is quiet), so in single terms:
//   - a product with one NaN operand is that NaN made quiet, sign and
//     payload kept; with two, the choice below; infinity times zero is the
//     default NaN, negative, with no payload (0xFFC00000 as a single);
//   - a sum or difference with one NaN operand is that NaN (a subtraction
//     does not flip its sign); with two, the one with the larger fraction
//     (quiet bit and payload), and of two equal ones the positive one unless
//     both are negative; infinity minus infinity is the default NaN.
// NaN singles compare by fraction as their extended values compare by
// significand: the payload sits at the top of both. Below, 0 stands for "not
// a NaN": its fraction is smaller than any NaN's, so the choice takes the
// NaN.
constexpr std::uint32_t single_fraction_bits = 0x007FFFFF;
constexpr std::uint32_t single_quiet_bit = 0x00400000;
constexpr std::uint32_t single_default_nan = 0xFFC00000;

template <typename vu2>
inline auto is_nan_single(vu2 bits) {
  return (bits & single_magnitude_bits) > single_infinity_bits;
}

// A lane's value made a quiet NaN where it is a NaN, 0 elsewhere.
template <typename vu2>
inline vu2 quiet_nan_or_zero(vu2 bits) {
  return is_nan_single(bits) ? bits | single_quiet_bit : vu2{};
}

// The x87 choice between two quiet NaNs, either of which may be 0.
template <typename vu2>
inline vu2 choose_nan(vu2 p, vu2 q) {
  const vu2 p_fraction = p & single_fraction_bits;
  const vu2 q_fraction = q & single_fraction_bits;
  return p_fraction > q_fraction ? p : (q_fraction > p_fraction ? q : (p & q));
}

// The NaN of sample × factor, or 0 where the product is no NaN. The factor
// (c or s) is finite and at most 1 in magnitude, or a NaN: factor_nan holds
// it quiet, or 0, and factor_zero marks the lanes where it is zero.
template <typename vu2>
inline vu2 product_nan(vu2 sample, vu2 factor_nan, vu2 factor_zero) {
  const vu2 infinite = (vu2)((sample & single_magnitude_bits) == single_infinity_bits);
  return choose_nan(quiet_nan_or_zero(sample), factor_nan) | (infinite & factor_zero & single_default_nan);
}

// Frames (a, b) as lanes 2k and 2k + 1, turned into (x, y): the model's NaN
// for each result that is a NaN. x = a·c − b·s and y = b·c + a·s: each
// result takes its own lane's sample times c and the other lane's times s.
// The factors are given per frame, alike in both of its lanes.
template <typename vu2, std::size_t... I>
inline vu2 model_nan_results(vu2 samples, vu2 cos_nan, vu2 cos_zero, vu2 sin_nan, vu2 sin_zero,
                             std::index_sequence<I...>) {
  const vu2 other = __builtin_shufflevector(samples, samples, (I ^ 1)...);
  const vu2 nan = choose_nan(product_nan(samples, cos_nan, cos_zero), product_nan(other, sin_nan, sin_zero));
  return nan == 0 ? vu2{} + single_default_nan : nan; // no NaN operand: infinity minus infinity
}

} // namespace
} // namespace wavrot::simd
