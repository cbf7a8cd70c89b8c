#pragma once
// The vector kernel for frames all turned by the same single c and s: a
// phase that the steps no longer move (a rate of zero, a step lost below
// half a spacing of the phase, or an infinite or NaN phase).
#include "rotation/common/int_lanes.hpp"
#include "rotation/reference/reference_model.hpp"
#include "rotation/vector/phase_kernel.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

namespace wavrot::simd {
namespace {

// n frames turned by a NaN c and s (an infinite or NaN phase): every result
// is a NaN, the same pair for every frame without a NaN sample of its own.
template <int W>
void rotate_by_nan_turn(const float* in, float* out, std::size_t n, float c, float s) {
  using vu2 = typename lanes<W>::vu2;
  using vi = typename lanes<W>::vi;
  constexpr auto index = std::make_index_sequence<2 * W>();
  const vu2 cos_nan = quiet_nan_or_zero(vu2{} + std::bit_cast<std::uint32_t>(c));
  const vu2 sin_nan = quiet_nan_or_zero(vu2{} + std::bit_cast<std::uint32_t>(s));
  const vu2 alike = model_nan_results(vu2{}, cos_nan, vu2{}, sin_nan, vu2{}, index);
  const auto group = [&](const float* group_in, float* group_out) {
    vu2 samples;
    std::memcpy(&samples, group_in, sizeof samples);
    const vu2 xy = fp::any_lane<vi>((vi)is_nan_single(samples))
                       ? model_nan_results(samples, cos_nan, vu2{}, sin_nan, vu2{}, index)
                       : alike;
    std::memcpy(group_out, &xy, sizeof xy);
  };
  const std::size_t whole = n - n % W;
  for (std::size_t k = 0; k < whole; k += W) group(in + 2 * k, out + 2 * k);
  if (whole < n) in_padded_group<W>(in + 2 * whole, out + 2 * whole, n - whole, group);
}

// Frames per piece of rotate_fixed_vector: a speed choice, on which the
// bits do not depend. A piece the cheap test leaves in doubt is rotated a
// second time, and the way a piece starts follows from the piece before.
constexpr std::size_t fixed_turn_piece = 512;

// Rotates n frames from `in` to `out`, all turned by the same single c and
// s. As for given phases (phase_kernel.hpp), a piece the cheap test leaves
// in doubt is rotated again the way that takes any sample, and lanes still
// in doubt are done by their products in extended.
template <int W>
void rotate_fixed_vector(const float* in, float* out, std::size_t n, float c, float s, rotation_stats& stats) {
  using L = lanes<W>;
  using vi = typename L::vi;
  using vd = typename L::vd;
  if (c != c && s != s) {
    rotate_by_nan_turn<W>(in, out, n, c, s);
    return;
  }
  typename L::vf c_lanes, s_lanes; // filled lane by lane: adding to a zero vector would turn -0 into +0
  for (int l = 0; l < W; ++l) {
    c_lanes[l] = c;
    s_lanes[l] = s;
  }
  const vd c_wide = widen<vd>(c_lanes);
  const vd s_wide = widen<vd>(s_lanes);
  const typename L::vu2 cos_nan = quiet_nan_or_zero(typename L::vu2{} + std::bit_cast<std::uint32_t>(c));
  const typename L::vu2 sin_nan = quiet_nan_or_zero(typename L::vu2{} + std::bit_cast<std::uint32_t>(s));
  constexpr std::size_t piece = fixed_turn_piece;
  static_assert(piece % W == 0);
  bool any_samples = false;
  const std::size_t whole = n - n % W;
  for (std::size_t start = 0; start < whole; start += piece) {
    const std::size_t end = std::min(start + piece, whole);
    if (!any_samples) {
      vi doubt = {};
      for (std::size_t k = start; k < end; k += W) doubt |= rotate_group<W>(in + 2 * k, out + 2 * k, c_wide, s_wide);
      if (!fp::any_lane<vi>(doubt)) continue;
    }
    sample_range<typename L::vu2> samples;
    for (std::size_t k = start; k < end; k += W) {
      samples.add((typename L::vu2)rotate_group_exactly<W>(in + 2 * k, out + 2 * k, c_wide, s_wide, vi{}, stats,
                                                           cos_nan, sin_nan));
    }
    any_samples = !samples.template all_ordinary<vi>();
  }
  if (whole < n) {
    in_padded_group<W>(in + 2 * whole, out + 2 * whole, n - whole, [&](const float* group_in, float* group_out) {
      rotate_group_exactly<W>(group_in, group_out, c_wide, s_wide, vi{}, stats, cos_nan, sin_nan);
    });
  }
}

} // namespace
} // namespace wavrot::simd
