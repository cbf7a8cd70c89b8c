#pragma once
// The vector kernel for closed-form runs: sine and cosine by rotation.
//
// Inside a closed-form run the phases are q + j·d exactly, so for groups of W
// frames e^{i(q + (j + W)·d)} = e^{i(q + j·d)} · e^{i·W·d}: each group's cos
// and sin follow from the group before by one complex product in double. The
// error is bounded, not measured. Write z_k for the computed (cos, sin) of
// group k, Z_k for the true value (|Z_k| = 1), E_k = |z_k − Z_k| as a
// modulus, t for the computed turn factor and T = e^{i·W·d} for the true one:
//  - the seed z_0 comes from sincos_of_phase: each part within
//    trig_error_ulps units in the last place of a value of magnitude at
//    most 1 (a unit at most 2^-52), so E_0 ≤ sqrt2 · trig_error_ulps · 2^-52;
//  - t is the reference's extended value (correctly rounded: within 2^-64
//    of the truth) rounded to double (within half a unit, 2^-54 for parts of
//    magnitude at most 1): |t − T| ≤ δ = sqrt2 · (2^-54 + 2^-64), and
//    |t| ≤ 1 + δ;
//  - each part of z_k·t is a·b ± c·d rounded three times: within
//    (2 + u)·u·(|a·b| + |c·d|) ≤ (2 + u)·u·|z_k|·|t| of the exact value
//    (u = 2^-53, Cauchy–Schwarz for the last step); as a modulus,
//    sqrt2 · (2 + u) · u · |z_k| · |t|;
//  - z_k·t − Z_k·T = (z_k − Z_k)·t + Z_k·(t − T), so
//    E_{k+1} ≤ E_k·(1 + δ) + δ + sqrt2·(2 + u)·u·(1 + E_k)·(1 + δ).
// A piece of recurrence_piece frames takes recurrence_piece/W − 1 ≤ 255
// steps from its seed (W ≥ 2). recurrence_error below runs that recursion;
// it stays under 2^-43, the bound the doubt test uses.
#include "rotation/common/error_model.hpp"
#include "rotation/common/int_lanes.hpp"
#include "rotation/common/single_rounding.hpp"
#include "rotation/vector/phase_kernel.hpp"

#include <numbers>

namespace wavrot::simd {
namespace {

constexpr std::size_t recurrence_piece = 512;

// The two per-part terms of the recursion above: the turn factor's error
// (its rounding to double plus the reference's), and one step's rounding
// relative to |a·b| + |c·d|.
constexpr double recurrence_turn_part = 0x1p-54 + fp::bound::reference_relative_error;
constexpr double recurrence_product_part = (2 + fp::bound::u) * fp::bound::u;

// std::numbers::sqrt2 is the double just above the square root of 2, so
// every term below is rounded up where it matters.
constexpr double recurrence_error = [] {
  constexpr double sqrt2 = std::numbers::sqrt2;
  constexpr double turn_error = sqrt2 * recurrence_turn_part;
  constexpr double step_rounding = sqrt2 * recurrence_product_part;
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

// The single a value from the recurrence rounds to, when it is certain: the
// true value lies within recurrence_error_bound of the computed z, and
// rounding to single is monotone, so when no point halfway between two
// singles lies between z - window and z + window, the true value and z round
// to the same single. The window also covers the rounding of z ± window to
// double (|z| < 2, so half a unit is at most 2^-53).
constexpr double recurrence_window = recurrence_error_bound * (1 + 0x1p-9);
static_assert(recurrence_window - 0x1p-53 >= recurrence_error_bound);

// The test works on the bits of low = z - window and high = z + window: a
// double's bits plus half a unit of single (`halfway` in the dropped bits),
// shifted right by those 29 bits, count the single-rounding cells by
// magnitude, from one halfway point (included) to the next. When low and
// high keep the same bits above the dropped ones, they share the sign and
// the cell, and no halfway point lies in the magnitudes between them, at
// most at the smaller one itself, which the true value's and z's exceed. Below
// the normal singles these cells are narrower than real ones, but there
// every cell is far narrower than the window, so the test never passes.
//
// A value this test passes has a unit of at least smallest_turn_unit, which
// the products' test relies on: its cell, at most a unit of its single c
// wide, spans more than high - low ≥ 2·window - 2^-52, which is more than
// half of smallest_turn_unit; c's unit, a power of two, is at least
// smallest_turn_unit.
static_assert(2 * recurrence_window - 0x1p-52 > smallest_turn_unit / 2);

// z rounded to 24 bits by Veltkamp's splitting with the factor 2^29 + 1
// (|z| < 2, far from overflow): a rounding to nearest of z on 53 - 29 = 24
// bits, ties either way (S. Boldo, "Pitfalls of a full floating-point
// proof", IJCAR 2006). A value the window test passes is no tie and has a
// unit of at least smallest_turn_unit, among the normal singles, so there
// the split is the single nearest z: three operations in place of two
// conversions.
constexpr double veltkamp_factor = 0x1p29 + 1;

// The single z rounds to, as a double, and whether it is in doubt (nonzero).
template <typename vd, typename vi>
struct single_of_recurrence {
  vd single;
  vi doubt;
};

template <typename vi, typename vd>
inline single_of_recurrence<vd, vi> recurrence_single(vd z) {
  const vi low = (vi)(z - recurrence_window) + fp::halfway;
  const vi high = (vi)(z + recurrence_window) + fp::halfway;
  const vd split = z * veltkamp_factor;
  const vd single = split + (z - split);
  return {single, (low ^ high) & ~fp::dropped_bits};
}

// What a piece of a run leaves: the lanes in doubt of all its groups, and
// whether every sample was zero or ordinary.
template <typename vi>
struct piece_outcome {
  vi doubt;
  bool ordinary;
};

// One piece of a run: frames whose phases are q + j·d for j = 1 .. m (m a
// multiple of W, at most recurrence_piece). Stores each group's lanes in
// doubt and returns them all together.
//
// The fast way (any_samples false) is exact for samples that are zero or
// ordinary; the outcome says whether they all were, and if not, the piece
// must be done again the other way. That way takes samples of every class
// (any_samples.hpp): results on a halfway point of their singles, with c and
// s certain, are done again here by their products in extended, and the
// lanes left in doubt are those whose c or s is.
//
// (zc, zs) holds the computed cos and sin of the first group, and is left at
// those of the group after the last.
template <int W, bool any_samples>
inline piece_outcome<typename lanes<W>::vi> rotate_run_piece(const float* in, float* out, std::size_t m,
                                                             double turn_cos, double turn_sin,
                                                             typename lanes<W>::vd& zc, typename lanes<W>::vd& zs,
                                                             typename lanes<W>::vi* group_doubt,
                                                             rotation_stats& stats) {
  using L = lanes<W>;
  using vd = typename L::vd;
  using vi = typename L::vi;
  vi doubt = {};
  sample_range<typename L::vu2> samples;
  for (std::size_t k = 0; k < m; k += W) {
    const auto c = recurrence_single<vi>(zc);
    const auto s = recurrence_single<vi>(zs);
    vi lane_doubt;
    if constexpr (any_samples) {
      lane_doubt = c.doubt | s.doubt;
      samples.add((typename L::vu2)rotate_group_exactly<W>(in + 2 * k, out + 2 * k, c.single, s.single, lane_doubt, stats));
    } else {
      const auto products = rotate_group_by_certain_turn<W>(in + 2 * k, out + 2 * k, c.single, s.single);
      samples.add((typename L::vu2)products.samples);
      lane_doubt = c.doubt | s.doubt | (vi)products.on_halfway;
    }
    group_doubt[k / W] = lane_doubt;
    doubt |= lane_doubt;
    const vd next_cos = zc * turn_cos - zs * turn_sin;
    const vd next_sin = zc * turn_sin + zs * turn_cos;
    zc = next_cos;
    zs = next_sin;
  }
  return {doubt, samples.template all_ordinary<vi>()};
}

// Frames the recurrence left in doubt (mostly values near a zero crossing of
// the sine or cosine, where an absolute error bound says little), gathered
// from their groups and done again W at a time from their exact phases with
// sincos_of_phase's relative bound; what is still in doubt takes the
// products in extended, or the reference where c or s is. Near the
// crossings there is about one such frame per crossing: doing its whole
// group again would spend a vector sincos on one lane.
template <int W>
class retry_batch {
 public:
  // Frame `in` (a and b), whose phase is `phase`, to be written to `out`.
  template <typename SinCos>
  void add(const float* in, float* out, double phase, SinCos sincos, rotation_stats& stats) {
    phases_[size_] = phase;
    in_[2 * size_] = in[0];
    in_[2 * size_ + 1] = in[1];
    targets_[size_] = out;
    if (++size_ == W) flush(sincos, stats);
  }

  // Unused lanes take phase 0 and samples 0, which are certain.
  template <typename SinCos>
  void flush(SinCos sincos, rotation_stats& stats) {
    if (size_ == 0) return;
    for (int l = size_; l < W; ++l) {
      phases_[l] = 0.0;
      in_[2 * l] = in_[2 * l + 1] = 0.0f;
    }
    float out[2 * W];
    finish_group<W>(in_, out, phases_, sincos, stats);
    for (int l = 0; l < size_; ++l) {
      targets_[l][0] = out[2 * l];
      targets_[l][1] = out[2 * l + 1];
    }
    stats.retried += static_cast<std::uint64_t>(size_);
    size_ = 0;
  }

 private:
  double phases_[W];
  float in_[2 * W];
  float* targets_[W];
  int size_ = 0;
};

// Rotates n frames of a closed-form run from `in` to `out`: frame j (from 1)
// has the phase `phase` + j·d, exact in double. (turn_cos, turn_sin) is
// e^{i·W·d}, the reference's turn_factor(d, W). Every phase must be finite.
// Frames that needed more work are counted in `stats`.
//
// `recurrence` carries the recurrence from one call to the next on the same
// run: a piece goes on from the call before, within its recurrence_piece
// frames from the seed, so that the error bound holds as in one call, and a
// short call spares the seed's vector sine and cosine. A call whose frames
// are no multiple of W ends its piece.
template <int W, typename SinCos>
void rotate_run_vector(const float* in, float* out, double phase, double d, std::size_t n, double turn_cos,
                       double turn_sin, SinCos sincos, run_recurrence& recurrence, rotation_stats& stats) {
  using vd = typename lanes<W>::vd;
  using vi = typename lanes<W>::vi;
  static_assert(W <= run_recurrence::most_lanes);
  vi group_doubt[recurrence_piece / W];
  retry_batch<W> retries;
  vd zc, zs;
  std::size_t piece_left = recurrence.piece_left;
  std::memcpy(&zc, recurrence.cos, sizeof zc);
  std::memcpy(&zs, recurrence.sin, sizeof zs);
  // Whether the piece before held a sample other than zero or ordinary: then
  // this one starts the way that takes any sample, and keeps to it until a
  // piece is all ordinary again.
  bool any_samples = false;
  const std::size_t whole = n - n % W;
  for (std::size_t start = 0; start < whole;) {
    const double q = phase + static_cast<double>(start) * d;
    if (piece_left == 0) {
      vd first;
      for (int l = 0; l < W; ++l) first[l] = q + static_cast<double>(l + 1) * d;
      const auto seed = sincos(first);
      zc = seed.cos;
      zs = seed.sin;
      piece_left = recurrence_piece;
    }
    const std::size_t m = std::min(piece_left, whole - start);
    const float* a = in + 2 * start;
    float* x = out + 2 * start;
    piece_outcome<vi> piece{};
    vd piece_cos = zc, piece_sin = zs;
    if (!any_samples) {
      piece = rotate_run_piece<W, false>(a, x, m, turn_cos, turn_sin, piece_cos, piece_sin, group_doubt, stats);
    }
    if (any_samples || !piece.ordinary) {
      piece_cos = zc;
      piece_sin = zs;
      piece = rotate_run_piece<W, true>(a, x, m, turn_cos, turn_sin, piece_cos, piece_sin, group_doubt, stats);
    }
    zc = piece_cos;
    zs = piece_sin;
    piece_left -= m;
    start += m;
    any_samples = !piece.ordinary;
    if (!fp::any_lane<vi>(piece.doubt)) continue;
    for (std::size_t k = 0; k < m; k += W) {
      const vi doubt = group_doubt[k / W];
      if (!fp::any_lane<vi>(doubt)) continue;
      for (int l = 0; l < W; ++l) {
        if (doubt[l] == 0) continue;
        const std::size_t j = k + static_cast<std::size_t>(l);
        retries.add(a + 2 * j, x + 2 * j, q + static_cast<double>(j + 1) * d, sincos, stats);
      }
    }
  }
  retries.flush(sincos, stats);
  if (whole < n) {
    double tail_phases[W];
    for (std::size_t k = whole; k < n; ++k) tail_phases[k - whole] = phase + static_cast<double>(k + 1) * d;
    finish_partial_group<W>(in + 2 * whole, out + 2 * whole, tail_phases, n - whole, sincos, stats);
    piece_left = 0;
  }
  recurrence.piece_left = piece_left;
  std::memcpy(recurrence.cos, &zc, sizeof zc);
  std::memcpy(recurrence.sin, &zs, sizeof zs);
}

// The same from a fresh seed.
template <int W, typename SinCos>
void rotate_run_vector(const float* in, float* out, double phase, double d, std::size_t n, double turn_cos,
                       double turn_sin, SinCos sincos, rotation_stats& stats) {
  run_recurrence fresh;
  rotate_run_vector<W>(in, out, phase, d, n, turn_cos, turn_sin, sincos, fresh, stats);
}

// The single c and s of frames 1 .. n of a closed-form run (n a multiple of
// W), as rotate_run_vector finds them but without samples: by the recurrence,
// lanes in doubt again from their exact phases, and what is still in doubt
// from the reference, counted as recomputed. For callers that take the
// frames a few at a time (rotate_by_turns).
template <int W, typename SinCos>
void run_turns_vector(double phase, double d, std::size_t n, double turn_cos, double turn_sin, SinCos sincos,
                      float* cos_single, float* sin_single, rotation_stats& stats) {
  using L = lanes<W>;
  using vd = typename L::vd;
  using vi = typename L::vi;
  using vf = typename L::vf;
  for (std::size_t start = 0; start < n; start += recurrence_piece) {
    const std::size_t m = std::min(recurrence_piece, n - start);
    const double q = phase + static_cast<double>(start) * d;
    vd first;
    for (int l = 0; l < W; ++l) first[l] = q + static_cast<double>(l + 1) * d;
    auto [zs, zc] = sincos(first);
    for (std::size_t k = 0; k < m; k += W) {
      const auto c = recurrence_single<vi>(zc);
      const auto s = recurrence_single<vi>(zs);
      const vf c_single = __builtin_convertvector(c.single, vf);
      const vf s_single = __builtin_convertvector(s.single, vf);
      std::memcpy(cos_single + start + k, &c_single, sizeof c_single);
      std::memcpy(sin_single + start + k, &s_single, sizeof s_single);
      const vi doubt = c.doubt | s.doubt;
      if (fp::any_lane<vi>(doubt)) [[unlikely]] {
        double phases[W];
        for (int l = 0; l < W; ++l) phases[l] = q + static_cast<double>(k + static_cast<std::size_t>(l) + 1) * d;
        float retried_cos[W], retried_sin[W];
        const vi still = trig_group<W>(phases, retried_cos, retried_sin, sincos);
        for (int l = 0; l < W; ++l) {
          if (doubt[l] == 0) continue;
          float& c_out = cos_single[start + k + static_cast<std::size_t>(l)];
          float& s_out = sin_single[start + k + static_cast<std::size_t>(l)];
          ++stats.retried;
          if (still[l] == 0) {
            c_out = retried_cos[l];
            s_out = retried_sin[l];
            continue;
          }
          const fp::sin_cos<float> t = reference::sincos_single(phases[l]);
          c_out = t.cos;
          s_out = t.sin;
          ++stats.recomputed;
        }
      }
      const vd next_cos = zc * turn_cos - zs * turn_sin;
      const vd next_sin = zc * turn_sin + zs * turn_cos;
      zc = next_cos;
      zs = next_sin;
    }
  }
}

} // namespace
} // namespace wavrot::simd
