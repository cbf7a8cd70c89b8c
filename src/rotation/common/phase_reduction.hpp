#pragma once
// Reduction of a phase x >= 0 to x = k·(pi/2) + r, with r a double-double
// hi + lo, |r| <= pi/4 plus a small slack, and k mod 4. Below 2^45 it is
// Cody-Waite on whole vectors; from 2^45 up to the largest double it is
// Payne-Hanek, one lane at a time.
//
// Both are bounded in RELATIVE error, |(hi + lo) - r| <= reduction_error·|r|.
// An absolute bound would not do: r is as small as 2^-61 for some doubles.
// The two facts about doubles this rests on are checked for every binade by
// the tests PhaseSincosFacts (a continued-fraction lower bound per binade):
//   (F1) every double x is at least 2^-61 away from every nonzero multiple
//        of pi/2 (the closest is 6381956970095103·2^797, 2^-60.9 away);
//   (F2) a double x in [1/2, 2^45) is at least 2^-100·x away from every
//        nonzero multiple of pi/2 (the closest relative to x lie near 2^45).
#include "rotation/common/error_model.hpp"
#include "rotation/common/exact_arithmetic.hpp"
#include "rotation/common/int_lanes.hpp"
#include "rotation/common/two_over_pi_bits.hpp"

#include <bit>
#include <cstdint>
#include <limits>

namespace wavrot::fp {
namespace {

template <class vd>
struct reduced_phase {
  vd hi; // hi + lo = r, |lo| <= ulp(hi)/2
  vd lo;
  int_lanes_t<vd> quadrant; // k mod 4
};

// Phases below this take Cody-Waite, the rest Payne-Hanek.
constexpr double largest_cody_waite_phase = 0x1p45;
constexpr std::uint64_t largest_cody_waite_phase_bits = std::bit_cast<std::uint64_t>(largest_cody_waite_phase);

// pi/2 = C1 + C2 + C3 + T, each part the double nearest to what the parts
// before it leave, |T| < 2^-163.6; and 2/pi rounded to double, within 2^-54.
// From scripts/phase_reduction_constants.sollya.
constexpr double half_pi_1 = 0x1.921fb54442d18p0;
constexpr double half_pi_2 = 0x1.1a62633145c07p-54;
constexpr double half_pi_3 = -0x1.f1976b7ed8fbcp-110;
constexpr double half_pi_tail = 0x1.5p-164; // >= 2^-163.62 = |pi/2 - C1 - C2 - C3|
constexpr double two_over_pi = 0x1.45f306dc9c883p-1;

namespace bound {
// The largest |r| the Cody-Waite path can leave. k = nearest integer to
// y^ = RN(x·RN(2/pi)), and |y^ - x·2/pi| <= x·(2^-54 + u·2/pi), so
// |r| <= (pi/2)·(1/2 + 2^45·(2^-54 + u·0.6367)) = 0.79237 (pi/4 = 0.78540).
// The Payne-Hanek path leaves at most pi/4·(1 + 2^-100).
constexpr double largest_reduced_argument =
    1.5707963267948967 * (0.5 + largest_cody_waite_phase * (0x1p-54 + u * 0.63662)) * (1 + 0x1p-40);
} // namespace bound

// ---- Cody-Waite, 0 <= x < 2^45 ----
//
// k <= x·0.6367·(1 + 2u) + 1/2 < 2^44.35, and y^ < 2^51, so adding and
// subtracting 1.5·2^52 rounds y^ to the nearest integer k exactly, and the
// low bits of the sum are k mod 4. Then, with r = x - k·pi/2:
//  a1 = x - k·C1, exact. For k = 0 it is x. For k >= 1 (so x > 0.78) it
//      is a multiple of 2^-53 (as are x and k·C1) below 1 in magnitude
//      (|r| + k·|C2 + C3 + T| < 0.8 + 2^-9.5). With FMA it is that value
//      rounded once. Without: k·C1 = h1 + l1
//      exactly; x - h1 is exact (k = 1: h1 = C1 and x - C1 = a1; k >= 2:
//      x/h1 in [0.74, 1.26], Sterbenz), and (x - h1) - l1 = a1.
//  h2 + l2 = k·C2 exactly (two_product), |l2| <= u·k·|C2|.
//  s + e = a1 - h2 exactly (two_sum), |e| <= u·|s|.
//  p3 = RN(k·C3); L = RN(RN(e - l2) - p3); hi + lo = s + L exactly.
// So r - (hi + lo) = (e - l2 - k·C3 - L) - k·T, and
//  |e - l2 - k·C3 - L| <= (2 + u)·u·(|e| + |l2| + |k·C3|)
//                      <= 2.01·u^2·|s| + k·2.01·u·(u·C2 + |C3|)
//  |r - (hi + lo)|     <= 2.02·u^2·|r| + k·cody_waite_per_k   (|s| <= |r|·(1 + u) + k·2^-106)
// For k = 0 everything past a1 = x is zero: r = x exactly. For k >= 1,
// x >= 0.785·(1 - 2u), so k <= 1.28·x, and by (F2) |r| >= 2^-100·x:
//  k·cody_waite_per_k / |r| <= 1.28·2^100·cody_waite_per_k.
// (In absolute terms: below 2^-104.6 + 2^44.35·2^-158.48 < 2^-104.5, the
// double-double's own precision for |r| near pi/4.)
namespace bound {
constexpr double cody_waite_per_k = 0x1.7p-159; // 2^-158.48
static_assert(2.01 * u * (u * half_pi_2 - half_pi_3) * (1 + 0x1p-40) + half_pi_tail <= cody_waite_per_k);
constexpr double cody_waite_error = 0x1.ep-59; // 2^-58.09
static_assert(1.28 * 0x1p100 * cody_waite_per_k + 2.02 * u * u <= cody_waite_error);
} // namespace bound

template <class vd>
inline reduced_phase<vd> reduce_cody_waite(vd x) {
  using vi = int_lanes_t<vd>;
  constexpr double round_to_integer = 0x1.8p52;
  const vd shifted = x * two_over_pi + round_to_integer;
  const vd k = shifted - round_to_integer;
  const vi quadrant = (vi)shifted & 3;

  vd a1;
  if constexpr (has_fused_multiply_add) {
    a1 = fused_multiply_add<vd>(-k, vd{} + half_pi_1, x);
  } else {
    const double_double<vd> p1 = two_product<vd>(k, vd{} + half_pi_1);
    a1 = (x - p1.hi) - p1.lo;
  }
  const double_double<vd> p2 = two_product<vd>(k, vd{} + half_pi_2);
  const double_double<vd> s = two_sum<vd>(a1, -p2.hi);
  const vd p3 = k * half_pi_3;
  const vd rest = (s.lo - p2.lo) - p3;
  const double_double<vd> r = two_sum<vd>(s.hi, rest);
  return {r.hi, r.lo, quadrant};
}

// ---- Payne-Hanek, 2^45 <= x <= DBL_MAX (NaN for infinity and NaN) ----
//
// x = m·2^e with m a 53-bit integer, e >= -7. Of x·2/pi = sum over i of
// m·b_i·2^(e - i) (b_i the bits of 2/pi) only k mod 4 and the fraction
// matter, so bits with i <= e - 2 (multiples of 4) are skipped: the product
// m × (five words from word w0 = max(0, floor((e - 2)/64))) holds the
// binary point p = 64·w0 + 320 - e bits from its bottom, 255 <= p <= 327.
// Error of the fraction f (x·2/pi minus the nearest integer, |f| >= 2^-61.65
// by (F1)):
//  - bits of 2/pi past the five words: < m·2^(e - 64·w0 - 320) < 2^(53 - p)
//    <= 2^-202; the fraction cut to 192 bits: < 2^-192; together below
//    2^-130·|f|;
//  - after normalizing, the 128 leading bits kept (< 2^-127·|f|), split
//    into a 53-bit head and a 64-bit tail (< 2^-116·|f| dropped), the tail
//    rounded to double (<= 2^-105·|f|).
// Then r = f·pi/2 with pi/2 = C1 + C2 (2^-109.7 relative left out):
// f_hi·C1 exactly, plus RN(RN(f_hi·C2) + RN(f_lo·C1)) and its sum with the
// exact product's tail: below 2^-103·|r| together. In all < 2^-100·|r|
// (absolutely, below 2^-100.3).
namespace bound {
constexpr double payne_hanek_error = 0x1p-100;
}
constexpr int two_over_pi_words_read = (1023 - 52 - 2) / 64 + 5; // for the largest exponent
static_assert(two_over_pi_words_read <= int(sizeof two_over_pi_bits / sizeof two_over_pi_bits[0]));

inline reduced_phase<double> reduce_payne_hanek(double x) {
  __extension__ typedef unsigned __int128 u128;
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
  const int biased_exponent = static_cast<int>(bits >> 52) & 0x7FF;
  if (biased_exponent == 0x7FF) return {std::numeric_limits<double>::quiet_NaN(), 0.0, 0};
  const std::uint64_t m = (bits & 0x000FFFFFFFFFFFFF) | 0x0010000000000000;
  const int e = biased_exponent - 1075;
  const int w0 = e >= 2 ? (e - 2) / 64 : 0;

  // m × words w0 .. w0 + 4 as six words, product[0] the most significant.
  std::uint64_t product[6];
  u128 carry = 0;
  for (int i = 4; i >= 0; --i) {
    const u128 t = static_cast<u128>(m) * two_over_pi_bits[w0 + i] + carry;
    product[i + 1] = static_cast<std::uint64_t>(t);
    carry = t >> 64;
  }
  product[0] = static_cast<std::uint64_t>(carry);

  // The 64 bits of the product whose lowest has weight 2^lowest (in units of
  // its last bit).
  const auto bits_from = [&product](int lowest) {
    const int word = 5 - lowest / 64;
    const int shift = lowest % 64;
    std::uint64_t v = product[word] >> shift;
    if (shift != 0 && word > 0) v |= product[word - 1] << (64 - shift);
    return v;
  };
  const int p = 64 * w0 + 320 - e;
  std::uint64_t quadrant = bits_from(p) & 3;
  std::uint64_t f0 = bits_from(p - 64); // fraction, most significant first
  std::uint64_t f1 = bits_from(p - 128);
  std::uint64_t f2 = bits_from(p - 192);

  // Nearest integer: a fraction of 1/2 or more counts from the next one.
  const bool negative = (f0 >> 63) != 0;
  if (negative) {
    quadrant = (quadrant + 1) & 3;
    f2 = ~f2 + 1;
    f1 = ~f1 + (f2 == 0 ? 1 : 0);
    f0 = ~f0 + (f2 == 0 && f1 == 0 ? 1 : 0);
  }

  // Leading zeros out (at most 62 by (F1); a whole zero word is handled all
  // the same).
  int shift = 0;
  for (int i = 0; i < 2 && f0 == 0; ++i) {
    f0 = f1;
    f1 = f2;
    f2 = 0;
    shift += 64;
  }
  if (f0 == 0) return {0.0, 0.0, quadrant}; // unreachable by (F1)
  const int lz = std::countl_zero(f0);
  if (lz != 0) {
    f0 = (f0 << lz) | (f1 >> (64 - lz));
    f1 = (f1 << lz) | (f2 >> (64 - lz));
    shift += lz;
  }
  // f = (f0·2^64 + f1)·2^-(128 + shift): a 53-bit head and a 64-bit tail.
  const auto power_of_two = [](int n) { return std::bit_cast<double>(static_cast<std::uint64_t>(1023 + n) << 52); };
  const double f_hi = static_cast<double>(f0 >> 11) * power_of_two(-53 - shift);
  const double f_lo = static_cast<double>((f0 << 53) | (f1 >> 11)) * power_of_two(-117 - shift);

  const double_double<double> head = two_product<double>(f_hi, half_pi_1);
  const double tail = head.lo + (f_hi * half_pi_2 + f_lo * half_pi_1);
  const double_double<double> r = fast_two_sum<double>(head.hi, tail);
  return negative ? reduced_phase<double>{-r.hi, -r.lo, quadrant} : reduced_phase<double>{r.hi, r.lo, quadrant};
}

// ---- Both ----

// The lanes of `beyond` done again by Payne-Hanek. Out of line and cold, so
// that the common path keeps its vectors in registers.
template <class vd>
__attribute__((noinline, cold)) reduced_phase<vd> reduce_large_lanes(vd x, int_lanes_t<vd> beyond,
                                                                      reduced_phase<vd> r) {
  for (int l = 0; l < int(sizeof(vd) / 8); ++l) {
    if (beyond[l] == 0) continue;
    const reduced_phase<double> lane = reduce_payne_hanek(x[l]);
    r.hi[l] = lane.hi;
    r.lo[l] = lane.lo;
    r.quadrant[l] = lane.quadrant;
  }
  return r;
}

// x >= 0 (or NaN) in every lane: Cody-Waite on the whole vector, then
// Payne-Hanek for the lanes at or above 2^45 and the non-finite ones.
template <class vd>
inline reduced_phase<vd> reduce_phase(vd x) {
  using vi = int_lanes_t<vd>;
  reduced_phase<vd> r = reduce_cody_waite<vd>(x);
  const vi beyond = (vi)((vi)x >= largest_cody_waite_phase_bits);
  if (any_lane<vi>(beyond)) [[unlikely]] r = reduce_large_lanes<vd>(x, beyond, r);
  return r;
}

// The bound the rest of the computation relies on.
namespace bound {
constexpr double reduction_error = cody_waite_error > payne_hanek_error ? cody_waite_error : payne_hanek_error;
}

} // namespace
} // namespace wavrot::fp
