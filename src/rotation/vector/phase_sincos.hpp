#pragma once
// sin and cos of double phases, W lanes at a time, for every finite phase,
// with a proven bound on the distance to the reference's extended result,
// and the test of whether rounding such a result to single is certain to
// give the single the reference gives.
//
// Every instruction set gives the same bits: the only fused multiply-adds
// are exact (see exact_arithmetic.hpp).
//
// A kernel's group of W phases:
//   const fp::sin_cos<vd> sc = sincos_of_phase<vd>(phase);
//   const vi doubt = sincos_in_doubt<vi>((vi)sc.sin) | sincos_in_doubt<vi>((vi)sc.cos);
// Every phase is handled, so no range test on the phase is needed: tiny
// phases (sin below the normal singles) and non-finite ones come out in
// doubt.
#include "rotation/common/error_model.hpp"
#include "rotation/common/int_lanes.hpp"
#include "rotation/common/phase_reduction.hpp"
#include "rotation/common/sin_cos.hpp"
#include "rotation/common/single_rounding.hpp"
#include "rotation/vector/sincos_polynomial.hpp"

#include <cstdint>

namespace wavrot::simd {
namespace {

// sin and cos of each lane. Infinite and NaN phases give NaN.
template <class vd>
inline fp::sin_cos<vd> sincos_of_phase(vd phase) {
  using vi = fp::int_lanes_t<vd>;
  const vi sign = (vi)phase & fp::sign_bit;
  const fp::reduced_phase<vd> r = fp::reduce_phase<vd>((vd)((vi)phase & ~fp::sign_bit));
  const vi sin_r = (vi)sin_of_reduced<vd>(r.hi, r.lo);
  const vi cos_r = (vi)cos_of_reduced<vd>(r.hi, r.lo);
  // x = k·pi/2 + r: k = 1 turns (sin r, cos r) into (cos r, -sin r), k = 2
  // into (-sin r, -cos r), k = 3 into (-cos r, sin r); sin(-x) = -sin x.
  const vi odd = -(r.quadrant & 1);
  const vi sin_x = ((cos_r & odd) | (sin_r & ~odd)) ^ ((r.quadrant & 2) << 62) ^ sign;
  const vi cos_x = ((sin_r & odd) | (cos_r & ~odd)) ^ (((r.quadrant + 1) & 2) << 62);
  return {(vd)sin_x, (vd)cos_x};
}

// ---- The bound ----
//
// For a finite phase x whose result d is at least 2^-126 in magnitude (the
// only ones the doubt test below lets through), let t be the true value
// (sin x or cos x, which is +-sin r or +-cos r) and v the value before the
// last rounding, d = RN(v). With rho the reduction's relative error and
// rho' = 1.1143·rho (sin: |r|/|sin r| <= 1/0.89747) or rho·R^2/cos R (cos):
//   |v - t| <= eta·|t|,  eta = evaluation_error·(1 + rho') + rho'
// then, since |d - v| <= ulp(d)/2 and |t| <= 2^53·ulp(d) + |d - t|,
//   |d - t| <= (1/2 + eta·2^53) / (1 - eta) ulp(d)              = 1.19 ulp
// The reference's extended value is t correctly rounded, within half a unit
// of extended, 2^-64·|t| (reference_relative_error), which is at most
// 2^-11·(1 + 2^-50) ulp(d):
//   |d - reference| <= 1.19 + 0.0005 < trig_error_ulps.
// Underflow inside the evaluation (only for k = 0 and |x| < 2^-480) costs
// less than 2^-1060 absolutely, covered by the 2^-900 slack of the
// evaluation bounds.
namespace bound {
using fp::bound::reduction_error;
constexpr double sin_reduction = 1.1143 * reduction_error;
constexpr double cos_reduction = reduction_error * Z / cos_R;
constexpr double sin_error = sin_evaluation_error * (1 + sin_reduction) + sin_reduction;
constexpr double cos_error = cos_evaluation_error * (1 + cos_reduction) + cos_reduction;
constexpr double relative_error = sin_error > cos_error ? sin_error : cos_error;
static_assert(fp::bound::largest_reduced_argument <= polynomial_domain, "every reduced argument is inside the polynomials' domain");
static_assert(1 / sin_R_over_R <= 1.1143);
constexpr double sincos_ulps = (0.5 + relative_error * 0x1p53) / (1 - relative_error);
using fp::bound::reference_relative_error; // half an ulp of extended
constexpr double reference_ulps = reference_relative_error * 0x1p53 * (1 + 0x1p-50);
} // namespace bound

// |sincos_of_phase - (the reference's extended value)| <= trig_error_ulps units of the last
// place of the computed double, for every result the doubt test passes.
constexpr std::uint64_t trig_error_ulps = 2;
static_assert(bound::sincos_ulps + bound::reference_ulps <= trig_error_ulps);
static_assert(bound::sincos_ulps < 1.2, "the derivation above: 1.19");

// ---- The doubt test ----
//
// Rounding to single drops the low 29 bits of a double's significand;
// halfway between two singles those bits are 2^28. If no halfway point lies
// within trig_error_ulps of d, then d and the extended result round to the
// same single. The halfway points nearest d are those of its own binade
// (2^28 units of ulp(d) from the powers of two on either side, where the
// unit changes), so the test is one unsigned comparison of the dropped bits.
// Results below the normal singles (where singles are not spaced that way,
// and where the relative bound would not hold for an underflowed tiny phase)
// and NaN are in doubt; zero is not: only a zero phase gives it, exactly.
static_assert(trig_error_ulps < fp::halfway / 2, "the window stays inside the binade");

// Nonzero (all ones in a vector lane) where rounding to single is in doubt.
template <class vu>
inline vu sincos_in_doubt(vu value_bits) {
  const vu magnitude = value_bits & fp::magnitude_bits;
  const vu out_of_range =
      (vu)((magnitude - fp::smallest_normal_single_bits) >= (fp::infinity_bits - fp::smallest_normal_single_bits)) &
      (vu)(magnitude != 0);
  return (vu)fp::near_halfway<vu>(value_bits, trig_error_ulps) | out_of_range;
}

} // namespace
} // namespace wavrot::simd
