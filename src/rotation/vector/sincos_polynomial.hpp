#pragma once
// sin and cos of a reduced argument a + b (|a| <= R, |b| <= ulp(a)/2) from
// minimax polynomials, in plain double: one mul or add per operation, no
// fused multiply-add outside the exact square, so every instruction set
// gives the same bits. The bounds below are relative to the true sin(a + b)
// and cos(a + b) before the last rounding; phase_sincos.hpp adds that
// rounding and the reduction's error.
#include "rotation/common/error_model.hpp"
#include "rotation/common/exact_arithmetic.hpp"

namespace wavrot::simd {
namespace {

// From scripts/sincos_polynomial.sollya, which also prints the rigorous
// bounds used below:
//   sin a ~ a + a^3·S(z),       S(z) = S1 + S2·z + ... + S7·z^6,  z = a^2
//   cos a ~ 1 - z/2 + z^2·C(z), C(z) = C1 + C2·z + ... + C6·z^5
// on |a| <= R, relative errors below 2^-62.818 (sin) and 2^-63.592 (cos).
namespace bound {
using fp::bound::u;
constexpr double polynomial_domain = 0x1.98p-1;        // R = 0.796875
constexpr double sin_approximation_error = 0x1.24p-63; // >= 2^-62.818
constexpr double cos_approximation_error = 0x1.56p-64; // >= 2^-63.592
} // namespace bound
namespace sincos_coefficients {
constexpr double S1 = -0x1.5555555555555p-3;
constexpr double S2 = 0x1.111111111108fp-7;
constexpr double S3 = -0x1.a01a01a007e88p-13;
constexpr double S4 = 0x1.71de3a41be249p-19;
constexpr double S5 = -0x1.ae643fa1509fcp-26;
constexpr double S6 = 0x1.6116411ca2552p-33;
constexpr double S7 = -0x1.a631c1829e4cbp-41;
constexpr double C1 = 0x1.5555555555549p-5;
constexpr double C2 = -0x1.6c16c16c14ba8p-10;
constexpr double C3 = 0x1.a01a019c1e90bp-16;
constexpr double C4 = -0x1.27e4f79f04046p-22;
constexpr double C5 = 0x1.1ee9a2fa2caffp-29;
constexpr double C6 = -0x1.8f88c4cfb5802p-37;
} // namespace sincos_coefficients

// Magnitudes over z in [0, R^2] (upper bounds, lower where it says), also
// printed by the script. S(z) = S1 + z·Q(z), C(z) = C1 + z·D(z); the
// "coefficients" bounds are sum |Q_i|·R^(2i) and sum |D_i|·R^(2i).
namespace bound {
constexpr double Z = polynomial_domain * polynomial_domain; // R^2, exact
constexpr double S_max = 0.1666666717, Q_max = 8.33333377e-3, Q_coefficients = 8.46044533e-3;
constexpr double S_slope = 8.33333377e-3; // max |S'|
constexpr double C_max = 4.16666680e-2, D_max = 1.38888893e-3, D_coefficients = 1.40474982e-3;
constexpr double C_slope = 1.38888893e-3;   // max |C'|
constexpr double sin_R_over_R = 0.8974749;  // lower bound of sin(a)/a on |a| <= R
constexpr double cos_R = 0.6989449;         // lower bound of cos(a) on |a| <= R
constexpr double gamma(int n) { return n * u * 1.0001; } // n roundings: |prod (1 + d_i) - 1| <= gamma(n)
} // namespace bound

// ---- sin ----
// z = a^2(1 + d1); Horner on Q is within gamma(10)·Q_coefficients (degree 5);
// S^ = RN(S1 + RN(z·Q^)) is within E_S of S(a^2), counting the slope of S
// times |z - a^2| <= u·Z:
//   E_S = u·(S_max + Z·(10·Q_coefficients + Q_max)) + S_slope·u·Z
// m = RN(RN(a·z)·S^) = a^3·S^·(1 + theta3), so |m - a^3·S(a^2)| <= |a|·m_error:
//   m_error = Z·(gamma(3)·(S_max + E_S) + E_S)
// n = RN(b·RN(1 - z/2)) stands for b·cos a: off by |b|·a^4/24 <= u·|a|·Z^2/24,
// plus O(u^2)·|a|. Rounding m + n: <= u·|a|·Z·(S_max + E_S)·(1 + 4u).
// sin(a + b) - sin a - b·cos a: <= b^2/2 = O(u^2)·|a|.
// Adding the approximation error and dividing by |sin(a + b)| >= |a|·sin_R_over_R·(1 - 2u):
namespace bound {
constexpr double E_S = 1.0001 * u * (S_max + Z * (10.01 * Q_coefficients + Q_max)) + S_slope * u * Z;
constexpr double sin_m_error = Z * (gamma(3) * (S_max + E_S) + E_S);
constexpr double sin_rounding_per_a = sin_m_error + u * Z * Z / 24 + u * Z * (S_max + E_S) * 1.0001 + 4 * u * u;
constexpr double sin_evaluation_error =
    (sin_approximation_error + sin_rounding_per_a / sin_R_over_R) * (1 + 4 * u) + 0x1p-900;
static_assert(sin_evaluation_error < 0.66 * u, "the bound phase_sincos.hpp builds on: 0.654·u");
} // namespace bound

template <class vd>
inline vd sin_of_reduced(vd a, vd b) {
  using namespace sincos_coefficients;
  const vd z = a * a;
  vd q = vd{} + S7;
  q = q * z + S6;
  q = q * z + S5;
  q = q * z + S4;
  q = q * z + S3;
  q = q * z + S2;
  const vd s = q * z + S1;
  const vd m = (a * z) * s;    // a^3·S(z)
  const vd n = b * (1.0 - 0.5 * z); // b·cos a, to first order
  return a + (m + n);
}

// ---- cos ----
// z + zl = a^2 exactly; w = RN(1 - z/2) and tail = (1 - w) - z/2, exact
// (1 - w by Sterbenz, the rest is the rounding error of w), so
// w + tail - zl/2 = 1 - a^2/2 with no error at all.
// Horner on D is within gamma(8)·D_coefficients (degree 4); C^ = RN(C1 + RN(z·D^))
// is within E_C of C(a^2):
//   E_C = u·(C_max + Z·(8·D_coefficients + D_max)) + C_slope·u·Z
// m = RN(RN(z·z)·C^) = a^4·C^·(1 + theta4): |m - a^4·C(a^2)| <= m_error:
//   m_error = Z^2·(gamma(4)·(C_max + E_C) + E_C)
// -a·b stands for -b·sin a: off by |b|·|a - sin a| <= u·Z^2/6.
// Rounding m + rest: <= u·Z^2·(C_max + E_C)·1.0001 + O(u^2); the roundings of
// tail - zl/2 - a·b are O(u^2) (all three are below u).
// Dividing by cos(a + b) >= cos_R:
namespace bound {
constexpr double E_C = 1.0001 * u * (C_max + Z * (8.01 * D_coefficients + D_max)) + C_slope * u * Z;
constexpr double cos_m_error = Z * Z * (gamma(4) * (C_max + E_C) + E_C);
constexpr double cos_rounding = cos_m_error + u * Z * Z / 6 + u * Z * Z * (C_max + E_C) * 1.0001 + 6 * u * u;
constexpr double cos_evaluation_error = cos_approximation_error * (1 + 2 * u) + cos_rounding / cos_R + 0x1p-900;
static_assert(cos_evaluation_error < 0.25 * u, "the bound phase_sincos.hpp builds on: 0.246·u");
} // namespace bound

template <class vd>
inline vd cos_of_reduced(vd a, vd b) {
  using namespace sincos_coefficients;
  const fp::double_double<vd> z = fp::two_product<vd>(a, a);
  const vd half_z = 0.5 * z.hi;
  const vd w = 1.0 - half_z;
  const vd tail = (1.0 - w) - half_z;
  vd d = vd{} + C6;
  d = d * z.hi + C5;
  d = d * z.hi + C4;
  d = d * z.hi + C3;
  d = d * z.hi + C2;
  const vd c = d * z.hi + C1;
  const vd m = (z.hi * z.hi) * c; // a^4·C(z)
  const vd rest = (tail - 0.5 * z.lo) - a * b;
  return w + (m + rest);
}

} // namespace
} // namespace wavrot::simd
