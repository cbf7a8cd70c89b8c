#pragma once
// The vector kernel for closed-form runs: sine and cosine by rotation.
//
// Inside a closed-form run the phases are q + j·d exactly, so
// e^{i(q + (j + W)·d)} = e^{i(q + j·d)} · e^{i·W·d}: each group's cos and sin
// follow from the group before by one complex product in double. The error
// is bounded, not measured. Write z_k for the computed (cos, sin) of group
// k, Z_k for the true value (|Z_k| = 1), E_k = |z_k − Z_k| as a modulus, w for
// the computed turn factor and W for e^{i·W·d}:
//  - the seed z_0 comes from sincos_of_phase: each part within
//    trig_error_ulps units in the last place of a value of magnitude at
//    most 1 (a unit at most 2^-52), so E_0 ≤ sqrt2 · trig_error_ulps · 2^-52;
//  - w is the reference's extended value (correctly rounded: within 2^-64
//    of the truth) rounded to double (within half a unit, 2^-54 for parts of
//    magnitude at most 1): |w − W| ≤ δ = sqrt2 · (2^-54 + 2^-64), and
//    |w| ≤ 1 + δ;
//  - each part of z_k·w is a·b ± c·d rounded three times: within
//    (2 + u)·u·(|a·b| + |c·d|) ≤ (2 + u)·u·|z_k|·|w| of the exact value
//    (u = 2^-53, Cauchy–Schwarz for the last step); as a modulus,
//    sqrt2 · (2 + u) · u · |z_k| · |w|;
//  - z_k·w − Z_k·W = (z_k − Z_k)·w + Z_k·(w − W), so
//    E_{k+1} ≤ E_k·(1 + δ) + δ + sqrt2·(2 + u)·u·(1 + E_k)·(1 + δ).
// A piece of recurrence_piece frames takes 512/W − 1 ≤ 255 steps from its
// seed. recurrence_error below runs that recursion; it stays under 2^-43,
// the bound the doubt test uses.
#include "phase_kernel.hpp"

#include <numbers>

// Internal linkage throughout: each instruction set's copy stays in its own
// object file, so none can stand in for another at link time.
namespace wavrot::simd {
namespace {

constexpr std::size_t recurrence_piece = 512;

// std::numbers::sqrt2 is the double just above the square root of 2, so
// every term below is rounded up where it matters.
constexpr double recurrence_error = [] {
  constexpr double u = 0x1p-53;
  constexpr double sqrt2 = std::numbers::sqrt2;
  constexpr double turn_error = sqrt2 * (0x1p-54 + reference_relative_error);
  constexpr double step_rounding = sqrt2 * (2 + u) * u;
  double error = sqrt2 * static_cast<double>(trig_error_ulps) * 0x1p-52;
  for (std::size_t step = 0; step < recurrence_piece / 2 - 1; ++step) {
    error = error * (1 + turn_error) + turn_error + step_rounding * (1 + error) * (1 + turn_error);
  }
  return error;
}();
static_assert(static_cast<long double>(std::numbers::sqrt2) * std::numbers::sqrt2 > 2.0L);
// The margin covers the roundings of the computation above (about 1000
// operations, each within a relative 2^-53).
constexpr double recurrence_error_bound = 0x1p-43;
static_assert(recurrence_error * (1 + 0x1p-40) <= recurrence_error_bound);

// The bound in units in the last place of a value with biased exponent e,
// whose unit is 2^(e − 1075): 2^-43 / 2^(e − 1075) = 2^(1032 − e).
constexpr std::uint64_t recurrence_error_exponent_bits = 1032;
static_assert((std::bit_cast<std::uint64_t>(recurrence_error_bound) >> 52) + 52 == recurrence_error_exponent_bits);

// A value from the recurrence: in doubt within its error bound of a halfway
// point between singles, and always when it is so small that the bound
// reaches 2^28 ulps (no tiny value is ever rounded from it). The true value
// lies within the bound of the computed one whichever binade it is in, so no
// halfway point lies between them unless one lies within the bound.
template <typename vu>
inline vu recurrence_in_doubt(vu value_bits) {
  const vu exponent = (value_bits >> 52) & 0x7FF;
  const vu too_small = exponent <= recurrence_error_exponent_bits - 28;
  const vu bound = (vu{} + 1) << ((recurrence_error_exponent_bits - exponent) & 63);
  return too_small | near_halfway<vu>(value_bits, bound);
}

// One piece of a run: frames whose phases are q + j·d for j = 1 .. m (m a
// multiple of W, at most recurrence_piece). Stores each group's lanes in
// doubt and returns them all together.
template <int W, typename SinCos>
inline typename lanes<W>::vi rotate_run_piece(const float* in, float* out, double q, double d, std::size_t m,
                                              double w_cos, double w_sin, SinCos sincos,
                                              typename lanes<W>::vi* group_doubt) {
  using L = lanes<W>;
  using vd = typename L::vd;
  using vi = typename L::vi;
  using vf = typename L::vf;
  vd first;
  for (int l = 0; l < W; ++l) first[l] = q + static_cast<double>(l + 1) * d;
  auto [zs, zc] = sincos(first);
  vi doubt = {};
  for (std::size_t k = 0; k < m; k += W) {
    const vi lane_doubt = recurrence_in_doubt<vi>((vi)zc) | recurrence_in_doubt<vi>((vi)zs) |
                          rotate_group<W>(in + 2 * k, out + 2 * k, __builtin_convertvector(zc, vf),
                                          __builtin_convertvector(zs, vf));
    group_doubt[k / W] = lane_doubt;
    doubt |= lane_doubt;
    const vd next_cos = zc * w_cos - zs * w_sin;
    const vd next_sin = zc * w_sin + zs * w_cos;
    zc = next_cos;
    zs = next_sin;
  }
  return doubt;
}

// A group in doubt after the recurrence (mostly values near zero, where an
// absolute error bound says little) is done again from its exact phases with
// sincos_of_phase's relative bound, and what is still in doubt by the reference.
template <int W, typename SinCos>
inline void redo_group(const float* in, float* out, double q, double d, std::size_t k, SinCos sincos,
                       rotation_stats& stats) {
  double phases[W];
  for (int l = 0; l < W; ++l) phases[l] = q + static_cast<double>(k + static_cast<std::size_t>(l) + 1) * d;
  finish_group<W>(in, out, phases, sincos, stats);
  stats.retried += W;
}

// Rotates n frames of a closed-form run from `in` to `out`: frame j (from 1)
// has the phase `phase` + j·d, exact in double. (w_cos, w_sin) is e^{i·W·d}
// from the reference's extended values rounded to double. Every phase must be finite.
// Frames that needed more work are counted in `stats`.
template <int W, typename SinCos>
void rotate_run_vector(const float* in, float* out, double phase, double d, std::size_t n, double w_cos, double w_sin,
                       SinCos sincos, rotation_stats& stats) {
  using vi = typename lanes<W>::vi;
  vi group_doubt[recurrence_piece / W];
  const std::size_t whole = n - n % W;
  for (std::size_t start = 0; start < whole; start += recurrence_piece) {
    const std::size_t m = std::min(recurrence_piece, whole - start);
    const double q = phase + static_cast<double>(start) * d;
    const float* a = in + 2 * start;
    float* x = out + 2 * start;
    if (!any_lane<vi>(rotate_run_piece<W>(a, x, q, d, m, w_cos, w_sin, sincos, group_doubt))) continue;
    for (std::size_t k = 0; k < m; k += W) {
      if (any_lane<vi>(group_doubt[k / W])) {
        redo_group<W>(a + 2 * k, x + 2 * k, q, d, k, sincos, stats);
      }
    }
  }
  for (std::size_t k = whole; k < n; ++k) {
    rotate_frame_reference(out + 2 * k, phase + static_cast<double>(k + 1) * d, in[2 * k], in[2 * k + 1]);
  }
}

} // namespace
} // namespace wavrot::simd
