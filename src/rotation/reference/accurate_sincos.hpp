#pragma once
// sin and cos of a double phase as double-doubles within 2^-92 of the true
// values, relative to them: enough to round them correctly to extended
// nearly always (extended_sincos.cpp). The phase is reduced by Payne-Hanek to
// r = x - k·pi/2, then sin r = r·P(r²) and cos r = Q(r²) are summed from
// their Taylor series by Horner's rule: the high-order terms in double, the
// low-order ones in double-double. The error of the whole evaluation is
// bounded by running the bound itself, step by step, at compile time.
#include "rotation/common/phase_reduction.hpp"
#include "rotation/common/sin_cos.hpp"
#include "rotation/reference/double_double.hpp"

#include <cstddef>
#include <iterator>

namespace wavrot::reference {
namespace {

// (-1)^k/(2k + 1)! and (-1)^k/(2k)! for k = 0 .. 13: the double nearest each,
// plus the double nearest what it leaves (together within u²·|value|). The
// tests check them against MPFR.
namespace taylor_coefficients {
constexpr dd sine[] = {
    {0x1p+0, 0},
    {-0x1.5555555555555p-3, -0x1.5555555555555p-57},
    {0x1.1111111111111p-7, 0x1.1111111111111p-63},
    {-0x1.a01a01a01a01ap-13, -0x1.a01a01a01a01ap-73},
    {0x1.71de3a556c734p-19, -0x1.c154f8ddc6cp-73},
    {-0x1.ae64567f544e4p-26, 0x1.c062e06d1f209p-80},
    {0x1.6124613a86d09p-33, 0x1.f28e0cc748ebep-87},
    {-0x1.ae7f3e733b81fp-41, -0x1.1d8656b0ee8cbp-97},
    {0x1.952c77030ad4ap-49, 0x1.ac981465ddc6cp-103},
    {-0x1.2f49b46814157p-57, -0x1.2650f61dbdcb4p-112},
    {0x1.71b8ef6dcf572p-66, -0x1.d043ae40c4647p-120},
    {-0x1.761b41316381ap-75, 0x1.3423c7d91404fp-130},
    {0x1.3f3ccdd165fa9p-84, -0x1.58ddadf344487p-139},
    {-0x1.d1ab1c2dccea3p-94, -0x1.054d0c78aea14p-149},
};
constexpr dd cosine[] = {
    {0x1p+0, 0},
    {-0x1p-1, 0},
    {0x1.5555555555555p-5, 0x1.5555555555555p-59},
    {-0x1.6c16c16c16c17p-10, 0x1.f49f49f49f49fp-65},
    {0x1.a01a01a01a01ap-16, 0x1.a01a01a01a01ap-76},
    {-0x1.27e4fb7789f5cp-22, -0x1.cbbc05b4fa99ap-76},
    {0x1.1eed8eff8d898p-29, -0x1.2aec959e14c06p-83},
    {-0x1.93974a8c07c9dp-37, -0x1.05d6f8a2efd1fp-92},
    {0x1.ae7f3e733b81fp-45, 0x1.1d8656b0ee8cbp-101},
    {-0x1.6827863b97d97p-53, -0x1.eec01221a8b0bp-107},
    {0x1.e542ba4020225p-62, 0x1.ea72b4afe3c2fp-120},
    {-0x1.0ce396db7f853p-70, 0x1.aebcdbd20331cp-124},
    {0x1.f2cf01972f578p-80, -0x1.9ada5fcc1ab14p-135},
    {-0x1.88e85fc6a4e5ap-89, 0x1.71c37ebd1654p-143},
};
constexpr std::size_t terms = 14;
static_assert(std::size(sine) == terms && std::size(cosine) == terms);
// The first terms left out, in magnitude: 1/29! and 1/28! (rounded up).
constexpr double sine_next = 0x1.259f98b4358aep-103;
constexpr double cosine_next = 0x1.0a18a2635085ep-98;
// Terms from this one on are summed in double, the rest in double-double.
constexpr std::size_t first_double_term = 7;
} // namespace taylor_coefficients

// Horner's rule on a[0] + z·(a[1] + z·(a[2] + ...)) for the sine's P and
// the cosine's Q side by side, so that the processor overlaps the two
// chains of dependent operations.
inline fp::sin_cos<dd> taylor_sums(dd z) {
  using namespace taylor_coefficients;
  double sine_tail = sine[terms - 1].hi;
  double cosine_tail = cosine[terms - 1].hi;
  for (std::size_t j = terms - 1; j-- > first_double_term;) {
    sine_tail = sine[j].hi + z.hi * sine_tail;
    cosine_tail = cosine[j].hi + z.hi * cosine_tail;
  }
  dd p = {sine_tail, 0.0};
  dd q = {cosine_tail, 0.0};
  for (std::size_t j = first_double_term; j-- > 0;) {
    p = dd_add_smaller(sine[j], dd_multiply(z, p));
    q = dd_add_smaller(cosine[j], dd_multiply(z, q));
  }
  return {p, q};
}

// ---- The bound ----
//
// Let r be the reduced argument as computed (hi + lo, exactly), z* = r² and
// q*_j = a_j + z*·q*_(j+1) Horner's exact steps on the exact coefficients,
// and q_j the computed ones. E_j bounds |q_j - q*_j| and M_j = sum over
// i >= j of |a_i|·Z^(i-j) bounds |q*_j|, for |z*| <= Z; |q_j| <= M_j + E_j.
// z = dd_multiply(r, r) is within zeta = dd_multiply_error·Z of z*, and its
// head within zeta_d = u·Z·(1 + u) + zeta.
//  - a step in double, q_j = RN(RN(a_j) + RN(z.hi·q_(j+1))), adds the
//    coefficient's rounding u|a_j|, |z.hi - z*|·|q_(j+1)|, Z·E_(j+1), and the
//    two roundings, u·|z.hi·q_(j+1)| and u·|q_j|;
//  - a step in double-double, q_j = dd_add_smaller(a_j, dd_multiply(z, q_(j+1))),
//    adds the coefficient's u²|a_j|, zeta·|q_(j+1)|, Z·E_(j+1), and the two
//    operations' bounds from double_double.hpp. The sum's bound needs the
//    product below a third of the coefficient: checked at every step.
// The bound is computed in double; all its terms are positive, and its own
// roundings (a few hundred, each within u) are covered by the final margin.
struct horner_bound {
  double error;     // E_0
  double magnitude; // M_0
  bool sums_dominated;
  bool terms_decrease; // |a_(j+1)|·Z <= |a_j|: the series alternates with decreasing terms
};

constexpr horner_bound horner_error(const dd (&a)[taylor_coefficients::terms], double Z, double zeta) {
  using namespace bound;
  const auto magnitude = [&a](std::size_t j) { return (a[j].hi < 0 ? -a[j].hi : a[j].hi) * (1 + 2 * u); };
  const double zeta_d = u * Z * (1 + u) + zeta;
  std::size_t j = taylor_coefficients::terms - 1;
  double M = magnitude(j);
  double E = u * M;
  horner_bound b = {0, 0, true, true};
  while (j-- > 0) {
    const double A = magnitude(j);
    const double Q = M + E;
    b.terms_decrease = b.terms_decrease && magnitude(j + 1) * Z <= A;
    if (j >= taylor_coefficients::first_double_term) {
      const double product = (Z + zeta_d) * Q * (1 + u);
      E = u * A + zeta_d * Q + Z * E + u * (Z + zeta_d) * Q + u * (A * (1 + u) + product);
    } else {
      const double product = (Z + zeta) * Q * (1 + dd_multiply_error);
      b.sums_dominated = b.sums_dominated && 3 * product <= A * (1 - 4 * u);
      E = u * u * A + zeta * Q + Z * E + dd_multiply_error * (Z + zeta) * Q +
          dd_add_error * (A * (1 + u * u) + product);
    }
    M = A + Z * M;
  }
  b.error = E;
  b.magnitude = M;
  return b;
}

namespace bound {
// |r| <= pi/4·(1 + payne_hanek_error) after the reduction, and |x| <= RN(pi/4)
// < pi/4 without it: both below the next double above pi/4.
constexpr double largest_reduced = 0x1.921fb54442d19p-1;
constexpr double largest_square = largest_reduced * largest_reduced * (1 + 2 * u);
constexpr double square_error = dd_multiply_error * largest_square;
constexpr horner_bound sine_horner = horner_error(taylor_coefficients::sine, largest_square, square_error);
constexpr horner_bound cosine_horner = horner_error(taylor_coefficients::cosine, largest_square, square_error);
static_assert(sine_horner.sums_dominated && cosine_horner.sums_dominated);
static_assert(sine_horner.terms_decrease && cosine_horner.terms_decrease);

// What the series leave out is below their first omitted term (alternating,
// decreasing). sin r/r = P(r²) >= 1 - Z/6 and cos r = Q(r²) >= 1 - Z/2, the
// partial sums that end on a negative term.
constexpr double power(double x, std::size_t n) { return n == 0 ? 1 : x * power(x, n - 1); }
constexpr double sine_truncation = taylor_coefficients::sine_next * power(largest_square, taylor_coefficients::terms);
constexpr double cosine_truncation =
    taylor_coefficients::cosine_next * power(largest_square, taylor_coefficients::terms);
constexpr double smallest_sine_over_r = 1 - largest_square / 6;
constexpr double smallest_cosine = 1 - largest_square / 2;

// sin r = dd_multiply(r, P): relative to |sin r| >= |r|·smallest_sine_over_r.
constexpr double sine_evaluation_error =
    (sine_horner.error + sine_truncation + dd_multiply_error * (sine_horner.magnitude + sine_horner.error)) /
    smallest_sine_over_r;
constexpr double cosine_evaluation_error = (cosine_horner.error + cosine_truncation) / smallest_cosine;

// The reduction moves r by at most rho·|r| (rho = payne_hanek_error; zero
// without a reduction): sin by at most rho·|r| <= rho·|sin r|/smallest_sine_over_r,
// cos by at most rho·|r|·Z^(1/2) <= rho·Z·|cos r|/smallest_cosine.
constexpr double rho = fp::bound::payne_hanek_error;
constexpr double sine_error = sine_evaluation_error * (1 + rho / smallest_sine_over_r) + rho / smallest_sine_over_r;
constexpr double cosine_error = cosine_evaluation_error * (1 + rho * largest_square / smallest_cosine) +
                                rho * largest_square / smallest_cosine;

// The relative error of accurate_sincos for every finite phase it takes.
constexpr double accurate_sincos_error = 0x1p-92;
static_assert(sine_error * (1 + 0x1p-40) <= accurate_sincos_error);
static_assert(cosine_error * (1 + 0x1p-40) <= accurate_sincos_error);
} // namespace bound

// sin and cos of a finite phase with |phase| >= 2^-32 (smaller ones would let
// r² leave the normal doubles), each within accurate_sincos_error of the true
// value, relative to it.
inline fp::sin_cos<dd> accurate_sincos(double phase) {
  const bool negative = phase < 0;
  const double x = negative ? -phase : phase;
  constexpr double below_quarter_pi = 0x1.921fb54442d18p-1; // RN(pi/4) < pi/4
  const fp::reduced_phase<double> reduced =
      x <= below_quarter_pi ? fp::reduced_phase<double>{x, 0.0, 0} : fp::reduce_payne_hanek(x);
  const dd r = {reduced.hi, reduced.lo};
  const dd z = dd_multiply(r, r);
  const fp::sin_cos<dd> sums = taylor_sums(z);
  const dd sin_r = dd_multiply(r, sums.sin);
  const dd cos_r = sums.cos;
  // x = k·pi/2 + r: k = 1 turns (sin r, cos r) into (cos r, -sin r), k = 2
  // into (-sin r, -cos r), k = 3 into (-cos r, sin r); sin(-x) = -sin x.
  const auto negated = [](dd v) { return dd{-v.hi, -v.lo}; };
  const std::uint64_t k = reduced.quadrant;
  dd sin_x = k & 1 ? cos_r : sin_r;
  dd cos_x = k & 1 ? negated(sin_r) : cos_r;
  if (k & 2) {
    sin_x = negated(sin_x);
    cos_x = negated(cos_x);
  }
  return {negative ? negated(sin_x) : sin_x, cos_x};
}

} // namespace
} // namespace wavrot::reference
