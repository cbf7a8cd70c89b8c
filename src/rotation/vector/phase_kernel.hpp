#pragma once
// The vector kernel for frames with given phases: sine and cosine from
// sincos_of_phase, rotation in double. A lane whose c or s is in doubt goes
// to the reference model; one whose c and s are certain and only the
// rounding of its products is in doubt is done again by the products alone,
// in extended.
#include "rotation/common/int_lanes.hpp"
#include "rotation/common/sin_cos.hpp"
#include "rotation/kernel_interface.hpp"
#include "rotation/reference/reference_model.hpp"
#include "rotation/vector/any_samples.hpp"
#include "rotation/vector/doubt_tests.hpp"
#include "rotation/vector/lanes.hpp"
#include "rotation/vector/phase_sincos.hpp"

#include <algorithm>
#include <cstring>

namespace wavrot::simd {
namespace {

// One group of W frames: phases, sin and cos from `sincos` (tiny phases in
// closed form), rounded to single. Returns the lanes whose rounding is in
// doubt.
template <int W, typename SinCos>
inline typename lanes<W>::vi trig_group(const double* phases, float* cos_single, float* sin_single, SinCos sincos) {
  using L = lanes<W>;
  typename L::vd phase;
  std::memcpy(&phase, phases, sizeof phase);
  using vi = typename L::vi;
  using vd = typename L::vd;
  // Tiny phases: sin x rounds like x and cos x like 1. A group of them all
  // skips the polynomials, which would underflow and stall there.
  const vi tiny = phase_is_tiny<vi>((vi)phase);
  vd computed_sin = phase;
  vd computed_cos = vd{} + 1.0;
  if (fp::any_lane<vi>(~tiny)) {
    const fp::sin_cos<vd> r = sincos(phase);
    computed_sin = r.sin;
    computed_cos = r.cos;
  }
  // Below 2^-150 the sine rounds to a zero of the phase's sign; converting
  // the phase itself would stall on the processor's underflow assist.
  const vd tiny_sin = below_singles<vi>((vi)phase) ? (vd)((vi)phase & fp::sign_bit) : phase;
  const vd sin_double = tiny ? tiny_sin : computed_sin;
  const vd cos_double = tiny ? vd{} + 1.0 : computed_cos;
  const typename L::vf c = __builtin_convertvector(cos_double, typename L::vf);
  const typename L::vf s = __builtin_convertvector(sin_double, typename L::vf);
  std::memcpy(cos_single, &c, sizeof c);
  std::memcpy(sin_single, &s, sizeof s);
  const vi computed_doubt = sincos_in_doubt<vi>((vi)sin_double) | sincos_in_doubt<vi>((vi)cos_double);
  return tiny ? tiny_sine_in_doubt<vi>(phase, widen<vd>(s)) : computed_doubt;
}

// One group of W frames turned by c and s, singles held as doubles:
// x = a·c − b·s and y = b·c + a·s in double, and rounded to single,
// interleaved. Also the frames' samples as they were read.
template <int W>
struct rotated_group {
  typename lanes<W>::vd x, y;
  typename lanes<W>::vf2 samples;
  typename lanes<W>::vf2 xy;
};
template <int W>
inline rotated_group<W> rotate_in_double(typename lanes<W>::vf2 ab, typename lanes<W>::vd c,
                                         typename lanes<W>::vd s) {
  using L = lanes<W>;
  using vd = typename L::vd;
  using vf = typename L::vf;
  constexpr auto frame_index = std::make_index_sequence<W>();
  const vd a = widen<vd>(even_lanes<vf>(ab, frame_index));
  const vd b = widen<vd>(odd_lanes<vf>(ab, frame_index));
  const vd ac = a * c; // each product of two singles is exact in double
  const vd bs = b * s;
  const vd bc = b * c;
  const vd as = a * s;
  const vd x = ac - bs; // rounded once to double
  const vd y = bc + as;
  const typename L::vf2 xy = interleave<typename L::vf2, vf, W>(
      __builtin_convertvector(x, vf), __builtin_convertvector(y, vf), std::make_index_sequence<2 * W>());
  return {x, y, ab, xy};
}
template <int W>
inline rotated_group<W> rotate_in_double(const float* in, typename lanes<W>::vd c, typename lanes<W>::vd s) {
  typename lanes<W>::vf2 ab;
  std::memcpy(&ab, in, sizeof ab);
  return rotate_in_double<W>(ab, c, s);
}

// The same, stored to `out`.
template <int W>
inline rotated_group<W> rotate_and_store(const float* in, float* out, typename lanes<W>::vd c,
                                         typename lanes<W>::vd s) {
  const rotated_group<W> r = rotate_in_double<W>(in, c, s);
  std::memcpy(out, &r.xy, sizeof r.xy);
  return r;
}

// The same, returning the lanes that the cheap test leaves in doubt (doubt_tests.hpp).
template <int W>
inline typename lanes<W>::vi rotate_group(const float* in, float* out, typename lanes<W>::vd c,
                                          typename lanes<W>::vd s) {
  using vi = typename lanes<W>::vi;
  const rotated_group<W> r = rotate_and_store<W>(in, out, c, s);
  return product_in_doubt<vi>((vi)r.x) | product_in_doubt<vi>((vi)r.y);
}

// The same for c and s whose units are at least smallest_turn_unit (proof
// in doubt_tests.hpp): frames whose samples are each zero or ordinary can
// only be in doubt on a halfway point. Returns the lanes on one, and the
// samples read.
template <int W>
struct certain_turn_group {
  typename lanes<W>::vm on_halfway;
  typename lanes<W>::vf2 samples;
};
template <int W>
inline certain_turn_group<W> rotate_group_by_certain_turn(const float* in, float* out, typename lanes<W>::vd c,
                                                          typename lanes<W>::vd s) {
  using vi = typename lanes<W>::vi;
  const rotated_group<W> r = rotate_and_store<W>(in, out, c, s);
  return {fp::on_halfway((vi)r.x) | fp::on_halfway((vi)r.y), r.samples};
}

// The same with single c and s read from arrays of singles.
template <int W>
inline typename lanes<W>::vi rotate_group(const float* in, float* out, const float* cos_single,
                                          const float* sin_single) {
  using vd = typename lanes<W>::vd;
  typename lanes<W>::vf c, s;
  std::memcpy(&c, cos_single, sizeof c);
  std::memcpy(&s, sin_single, sizeof s);
  return rotate_group<W>(in, out, widen<vd>(c), widen<vd>(s));
}

// One group of W frames turned by c and s (singles held as doubles, finite,
// or NaN given quiet in cos_nan and sin_nan as well), whatever the samples:
// results that are NaN take the model's NaN, and only lanes on a halfway
// point of the singles at their magnitude are in doubt (any_samples.hpp).
// Returns those lanes, and the samples read.
template <int W>
struct any_samples_group {
  typename lanes<W>::vi on_halfway;
  typename lanes<W>::vf2 samples;
};
template <int W>
inline any_samples_group<W> rotate_group_any_samples(const float* in, float* out, typename lanes<W>::vd c,
                                                     typename lanes<W>::vd s, typename lanes<W>::vu2 cos_nan,
                                                     typename lanes<W>::vu2 sin_nan) {
  using vi = typename lanes<W>::vi;
  using vu2 = typename lanes<W>::vu2;
  const rotated_group<W> r = rotate_in_double<W>(in, c, s);
  // A frame's comparison of c or s, all ones in its 64 bits, covers both of its results.
  vu2 xy = (vu2)r.xy;
  const auto nan_lanes = is_nan_single(xy);
  if (fp::any_lane<vi>((vi)nan_lanes)) {
    xy = nan_lanes ? model_nan_results((vu2)r.samples, cos_nan, (vu2)(c == 0.0), sin_nan, (vu2)(s == 0.0),
                                       std::make_index_sequence<2 * W>())
                   : xy;
  }
  std::memcpy(out, &xy, sizeof xy);
  return {on_single_halfway<vi>(r.x) | on_single_halfway<vi>(r.y), r.samples};
}

// The frames of `lanes` done again with the model's products and roundings
// in extended, by their certain c and s (singles held as doubles).
template <int W>
inline void redo_products(const float* in, float* out, typename lanes<W>::vd c, typename lanes<W>::vd s,
                          typename lanes<W>::vi lanes_to_redo, rotation_stats& stats) {
  for (int l = 0; l < W; ++l) {
    if (lanes_to_redo[l] == 0) continue;
    reference::rotate_frame_by(out + 2 * l, static_cast<float>(c[l]), static_cast<float>(s[l]), in[2 * l], in[2 * l + 1]);
    ++stats.exact_products;
  }
}

// One group of W frames turned exactly whatever the samples, by c and s
// (as for rotate_group_any_samples) that are certain outside the lanes of
// turn_doubt: lanes on a halfway point with a certain turn are done again by
// their products in extended; lanes of turn_doubt are left to the caller.
// Returns the samples read.
template <int W>
inline typename lanes<W>::vf2 rotate_group_exactly(const float* in, float* out, typename lanes<W>::vd c,
                                                   typename lanes<W>::vd s, typename lanes<W>::vi turn_doubt,
                                                   rotation_stats& stats,
                                                   typename lanes<W>::vu2 cos_nan = typename lanes<W>::vu2(),
                                                   typename lanes<W>::vu2 sin_nan = typename lanes<W>::vu2()) {
  using vi = typename lanes<W>::vi;
  const any_samples_group<W> r = rotate_group_any_samples<W>(in, out, c, s, cos_nan, sin_nan);
  const vi redo = r.on_halfway & (vi)(turn_doubt == 0);
  if (fp::any_lane<vi>(redo)) [[unlikely]] redo_products<W>(in, out, c, s, redo, stats);
  return r.samples;
}

// One group of W frames from its exact phases, with the single c and s of
// each and the lanes whose c or s is in doubt (trig_doubt): rotated exactly
// whatever the samples, and lanes whose c or s is in doubt by the reference
// model. Returns the samples read.
template <int W>
inline typename lanes<W>::vf2 settle_group(const float* in, float* out, const double* phases,
                                           const float* cos_single, const float* sin_single,
                                           typename lanes<W>::vi trig_doubt, rotation_stats& stats) {
  using vd = typename lanes<W>::vd;
  using vi = typename lanes<W>::vi;
  typename lanes<W>::vf c, s;
  std::memcpy(&c, cos_single, sizeof c);
  std::memcpy(&s, sin_single, sizeof s);
  const typename lanes<W>::vf2 samples = rotate_group_exactly<W>(in, out, widen<vd>(c), widen<vd>(s), trig_doubt, stats);
  if (!fp::any_lane<vi>(trig_doubt)) return samples;
  for (int l = 0; l < W; ++l) {
    if (trig_doubt[l] == 0) continue;
    reference::rotate_frame_reference(out + 2 * l, phases[l], in[2 * l], in[2 * l + 1]);
    ++stats.recomputed;
  }
  return samples;
}

// The same from the phases alone, sine and cosine from `sincos`.
template <int W, typename SinCos>
inline void finish_group(const float* in, float* out, const double* phases, SinCos sincos, rotation_stats& stats) {
  float c[W], s[W];
  const typename lanes<W>::vi trig_doubt = trig_group<W>(phases, c, s, sincos);
  settle_group<W>(in, out, phases, c, s, trig_doubt, stats);
}

// The last frames of a call, fewer than W, through `group` (which turns W
// frames from its first argument into its second): padded with frames
// (1, 1), whose results are dropped. Turned by c = 1 and s = 0, or by any
// finite turn, they are ordinary: the cheap test passes them.
template <int W, typename Group>
inline void in_padded_group(const float* in, float* out, std::size_t count, Group group) {
  float group_in[2 * W];
  float group_out[2 * W];
  std::fill_n(group_in, 2 * W, 1.0f);
  std::copy_n(in, 2 * count, group_in);
  group(group_in, group_out);
  std::copy_n(group_out, 2 * count, out);
}

// The same from their exact phases: the padding takes phase 0, whose c = 1
// and s = 0 are certain, and the group is finished like any other.
template <int W, typename SinCos>
inline void finish_partial_group(const float* in, float* out, const double* phases, std::size_t count,
                                 SinCos sincos, rotation_stats& stats) {
  double group_phases[W] = {};
  std::copy_n(phases, count, group_phases);
  in_padded_group<W>(in, out, count, [&](const float* group_in, float* group_out) {
    finish_group<W>(group_in, group_out, group_phases, sincos, stats);
  });
}

// One frame turned by its certain and finite single c and s, its x and y in
// the two lanes of one vector: (a, b)·c + (b, a)·(−s, s), the same exact
// products and the same one rounding as x = a·c − b·s and y = b·c + a·s. A
// call of a frame or two then copies nothing through memory, which would
// stall the wide loads that follow narrow stores. In doubt, the frame takes
// the way for any sample, beside a padding frame (1, 1) turned by 1 and 0.
inline void rotate_frame_by_turn(const float* in, float* out, float c, float s, rotation_stats& stats) {
  using L = lanes<2>;
  using vi = L::vi;
  const double a = in[0], b = in[1];
  const L::vd xy = L::vd{a, b} * static_cast<double>(c) + L::vd{b, a} * L::vd{-static_cast<double>(s), s};
  if (!fp::any_lane<vi>(product_in_doubt<vi>((vi)xy))) [[likely]] {
    const auto rounded = __builtin_convertvector(xy, L::vf);
    out[0] = rounded[0];
    out[1] = rounded[1];
    return;
  }
  const float frame_in[4] = {in[0], in[1], 1.0f, 1.0f};
  float frame_out[4];
  rotate_group_exactly<2>(frame_in, frame_out, L::vd{c, 1.0}, L::vd{s, 0.0}, vi{}, stats);
  out[0] = frame_out[0];
  out[1] = frame_out[1];
}

// Rotates n frames from `in` to `out`, each by its own certain and finite
// single c and s: the cheap test's way, and a group it leaves in doubt again
// the way that takes any sample. The last frames, fewer than W, go one by one.
template <int W>
void rotate_by_turns_vector(const float* in, float* out, const float* cos_single, const float* sin_single,
                            std::size_t n, rotation_stats& stats) {
  using vd = typename lanes<W>::vd;
  using vi = typename lanes<W>::vi;
  const std::size_t whole = n - n % W;
  for (std::size_t k = 0; k < whole; k += W) {
    if (!fp::any_lane<vi>(rotate_group<W>(in + 2 * k, out + 2 * k, cos_single + k, sin_single + k))) continue;
    typename lanes<W>::vf c, s;
    std::memcpy(&c, cos_single + k, sizeof c);
    std::memcpy(&s, sin_single + k, sizeof s);
    rotate_group_exactly<W>(in + 2 * k, out + 2 * k, widen<vd>(c), widen<vd>(s), vi{}, stats);
  }
  for (std::size_t k = whole; k < n; ++k) {
    rotate_frame_by_turn(in + 2 * k, out + 2 * k, cos_single[k], sin_single[k], stats);
  }
}

// Frames per piece of rotate_phases_vector: a speed choice, on which the
// bits do not depend. The piece's singles c and s and its lanes in doubt
// (8 KiB) stay in the first-level cache from the first pass to the second.
constexpr std::size_t two_pass_piece = 512;

// Rotates n frames from `in` to `out` (separate buffers) with the given
// phases. `sincos` maps a vector of phases to {sin, cos} within
// trig_error_ulps of the reference's extended values (sincos_of_phase, or a test's
// stand-in). Frames that needed more work are counted in `stats`.
//
// Two passes over a piece: first every sine and cosine, then every rotation,
// so that each loop keeps its own constants in registers. The rotation takes
// the cheap test's way, and a piece it leaves in doubt, which is rare for
// ordinary samples, is gone over again group by group the way that takes
// any sample. After a piece whose samples were not all zero or ordinary,
// the next starts that way.
template <int W, typename SinCos>
void rotate_phases_vector(const float* in, float* out, const double* phases, std::size_t n, SinCos sincos,
                          rotation_stats& stats) {
  using L = lanes<W>;
  using vi = typename L::vi;
  constexpr std::size_t piece = two_pass_piece;
  static_assert(piece % W == 0);
  alignas(64) float cos_single[piece];
  alignas(64) float sin_single[piece];
  vi trig_doubt[piece / W];
  bool any_samples = false;

  const std::size_t whole = n - n % W;
  for (std::size_t start = 0; start < whole; start += piece) {
    const std::size_t m = std::min(piece, whole - start);
    const double* p = phases + start;
    const float* a = in + 2 * start;
    float* x = out + 2 * start;
    vi doubt = {};
    for (std::size_t k = 0; k < m; k += W) {
      trig_doubt[k / W] = trig_group<W>(p + k, cos_single + k, sin_single + k, sincos);
      doubt |= trig_doubt[k / W];
    }
    if (!any_samples) {
      for (std::size_t k = 0; k < m; k += W) doubt |= rotate_group<W>(a + 2 * k, x + 2 * k, cos_single + k, sin_single + k);
      if (!fp::any_lane<vi>(doubt)) continue;
    }
    sample_range<typename L::vu2> samples;
    for (std::size_t k = 0; k < m; k += W) {
      samples.add((typename L::vu2)settle_group<W>(a + 2 * k, x + 2 * k, p + k, cos_single + k, sin_single + k,
                                                   trig_doubt[k / W], stats));
    }
    any_samples = !samples.template all_ordinary<vi>();
  }
  if (whole < n) finish_partial_group<W>(in + 2 * whole, out + 2 * whole, phases + whole, n - whole, sincos, stats);
}

} // namespace
} // namespace wavrot::simd
