#pragma once
// The vector kernel for frames with given phases: sine and cosine from
// sincos_of_phase, rotation in double, and the reference model for every
// lane in doubt.
#include "rotation/kernel_interface.hpp"
#include "rotation/reference_model.hpp"
#include "lanes.hpp"

#include <algorithm>
#include <cstring>

// Internal linkage throughout: each instruction set's copy stays in its own
// object file, so none can stand in for another at link time.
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
  if (any_lane<vi>(~tiny)) {
    const sin_cos<vd> r = sincos(phase);
    computed_sin = r.sin;
    computed_cos = r.cos;
  }
  // Below 2^-150 the sine rounds to a zero of the phase's sign; converting
  // the phase itself would stall on the processor's underflow assist.
  const vd tiny_sin = below_singles<vi>((vi)phase) ? (vd)((vi)phase & sign_bit) : phase;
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
// x = a·c − b·s and y = b·c + a·s in double, stored rounded to single.
// Returns x and y, and the frames' samples as they were read.
template <int W>
struct rotated_group {
  typename lanes<W>::vd x, y;
  typename lanes<W>::vf2 samples;
};
template <int W>
inline rotated_group<W> rotate_and_store(const float* in, float* out, typename lanes<W>::vd c,
                                         typename lanes<W>::vd s) {
  using L = lanes<W>;
  using vd = typename L::vd;
  using vf = typename L::vf;
  constexpr auto frame_index = std::make_index_sequence<W>();
  typename L::vf2 ab;
  std::memcpy(&ab, in, sizeof ab);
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
  std::memcpy(out, &xy, sizeof xy);
  return {x, y, ab};
}

// The same, returning the lanes whose rounding is in doubt.
template <int W>
inline typename lanes<W>::vi rotate_group(const float* in, float* out, typename lanes<W>::vd c,
                                          typename lanes<W>::vd s) {
  using vi = typename lanes<W>::vi;
  const rotated_group<W> r = rotate_and_store<W>(in, out, c, s);
  return product_in_doubt<vi>((vi)r.x) | product_in_doubt<vi>((vi)r.y);
}

// The same for c and s whose units are at least smallest_turn_unit (proof in
// lanes.hpp): frames whose samples are each zero or ordinary can only be in
// doubt on a halfway point. Returns the lanes on one, and the samples read.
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
  return {on_halfway((vi)r.x) | on_halfway((vi)r.y), r.samples};
}

// The same with single c and s.
template <int W>
inline typename lanes<W>::vi rotate_group(const float* in, float* out, typename lanes<W>::vf c_single,
                                          typename lanes<W>::vf s_single) {
  using vd = typename lanes<W>::vd;
  return rotate_group<W>(in, out, widen<vd>(c_single), widen<vd>(s_single));
}

// The same with c and s read from arrays of singles.
template <int W>
inline typename lanes<W>::vi rotate_group(const float* in, float* out, const float* cos_single,
                                          const float* sin_single) {
  typename lanes<W>::vf c, s;
  std::memcpy(&c, cos_single, sizeof c);
  std::memcpy(&s, sin_single, sizeof s);
  return rotate_group<W>(in, out, c, s);
}

// One group of W frames from its exact phases, every lane in doubt done
// again by the reference model.
template <int W, typename SinCos>
inline void finish_group(const float* in, float* out, const double* phases, SinCos sincos, rotation_stats& stats) {
  float c[W], s[W];
  const typename lanes<W>::vi doubt = trig_group<W>(phases, c, s, sincos) | rotate_group<W>(in, out, c, s);
  for (int l = 0; l < W; ++l) {
    if (doubt[l] == 0) continue;
    rotate_frame_reference(out + 2 * l, phases[l], in[2 * l], in[2 * l + 1]);
    ++stats.recomputed;
  }
}

// Rotates n frames from `in` to `out` (separate buffers) with the given
// phases. `sincos` maps a vector of phases to {sin, cos} within
// trig_error_ulps of the reference's extended values (sincos_of_phase, or a test's
// stand-in). Frames that needed the reference model are counted in `stats`.
//
// Two passes over a piece: first every sine and cosine, then every rotation,
// so that each loop keeps its own constants in registers. Doubt is gathered
// over the piece and only a piece in doubt, which is rare, is gone over again
// group by group.
template <int W, typename SinCos>
void rotate_frames_vector(const float* in, float* out, const double* phases, std::size_t n, SinCos sincos,
                          rotation_stats& stats) {
  using vi = typename lanes<W>::vi;
  constexpr std::size_t piece = 512;
  alignas(64) float cos_single[piece];
  alignas(64) float sin_single[piece];

  const std::size_t whole = n - n % W;
  for (std::size_t start = 0; start < whole; start += piece) {
    const std::size_t m = std::min(piece, whole - start);
    const double* p = phases + start;
    const float* a = in + 2 * start;
    float* x = out + 2 * start;
    vi doubt = {};
    for (std::size_t k = 0; k < m; k += W) doubt |= trig_group<W>(p + k, cos_single + k, sin_single + k, sincos);
    for (std::size_t k = 0; k < m; k += W) doubt |= rotate_group<W>(a + 2 * k, x + 2 * k, cos_single + k, sin_single + k);
    if (!any_lane<vi>(doubt)) continue;
    for (std::size_t k = 0; k < m; k += W) finish_group<W>(a + 2 * k, x + 2 * k, p + k, sincos, stats);
  }
  for (std::size_t k = whole; k < n; ++k) rotate_frame_reference(out + 2 * k, phases[k], in[2 * k], in[2 * k + 1]);
}

// Rotates n frames from `in` to `out`, all turned by the same single c and s
// (neither a NaN): a phase that the steps no longer move. Lanes in doubt are
// done again in extended with the same c and s.
template <int W>
void rotate_fixed_vector(const float* in, float* out, std::size_t n, float c, float s, rotation_stats& stats) {
  using vf = typename lanes<W>::vf;
  vf c_lanes, s_lanes; // filled lane by lane: adding to a zero vector would turn -0 into +0
  for (int l = 0; l < W; ++l) {
    c_lanes[l] = c;
    s_lanes[l] = s;
  }
  const std::size_t whole = n - n % W;
  for (std::size_t k = 0; k < whole; k += W) {
    const typename lanes<W>::vi doubt = rotate_group<W>(in + 2 * k, out + 2 * k, c_lanes, s_lanes);
    if (!any_lane<typename lanes<W>::vi>(doubt)) continue;
    for (std::size_t l = k; l < k + W; ++l) {
      if (doubt[l - k] == 0) continue;
      rotate_frame_by(out + 2 * l, c, s, in[2 * l], in[2 * l + 1]);
      ++stats.recomputed;
    }
  }
  for (std::size_t k = whole; k < n; ++k) rotate_frame_by(out + 2 * k, c, s, in[2 * k], in[2 * k + 1]);
}

} // namespace
} // namespace wavrot::simd
