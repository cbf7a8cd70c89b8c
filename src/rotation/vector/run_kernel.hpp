#pragma once
// The vector kernel for closed-form runs: sine and cosine by rotation.
//
// Inside a closed-form run the phases are q + j·d exactly, so
// e^{i(q + (j + W)·d)} = e^{i(q + j·d)} · e^{i·W·d}: each group's cos and sin
// follow from the group before by one complex product in double. The error
// is bounded, not measured:
//  - the first group comes from the library: within 3.5 ulp of values of
//    magnitude at most 1, so within 2^-50 absolutely;
//  - e^{i·W·d} is the extended routine's value rounded to double: within
//    2^-53 per part;
//  - each product adds at most 2·sqrt(2)·2^-53 from its roundings and
//    |z|·2^-53 from the error of e^{i·W·d}: less than 2^-51 per step.
// A piece of at most 512/W ≤ 256 steps therefore stays within 2^-43 of the
// true values; the test below allows 2^-42, and twice that in units of the
// last place in case the true value lies across a power of two.
#include "phase_kernel.hpp"

// Internal linkage throughout: each instruction set's copy stays in its own
// object file, so none can stand in for another at link time.
namespace wavrot::simd {
namespace {

constexpr std::size_t recurrence_piece = 512;
constexpr std::uint64_t recurrence_error_exponent_bits = 1034; // 2^(1034 - e) ulps at biased exponent e

// A value from the recurrence: in doubt within its error bound of a halfway
// point between singles, and always when it is so small that the bound
// reaches 2^28 ulps (no tiny value is ever rounded from it).
template <typename vu>
inline vu recurrence_in_doubt(vu value_bits) {
  const vu exponent = (value_bits >> 52) & 0x7FF;
  const vu too_small = exponent <= recurrence_error_exponent_bits - 28;
  const vu bound = (vu{} + 1) << ((recurrence_error_exponent_bits - exponent) & 63);
  const vu near_halfway = ((value_bits & dropped_bits) - (halfway - bound)) <= 2 * bound;
  return too_small | near_halfway;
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
// the library's relative bound, and what is still in doubt by the reference.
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
// from the extended routine rounded to double. Every phase must lie within
// the library's range. Frames that needed more work are counted in `stats`.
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
    if (!any_lane<vi, W>(rotate_run_piece<W>(a, x, q, d, m, w_cos, w_sin, sincos, group_doubt))) continue;
    for (std::size_t k = 0; k < m; k += W) {
      if (any_lane<vi, W>(group_doubt[k / W])) {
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
