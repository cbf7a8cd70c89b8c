#pragma once
// Vector lanes for the kernels, written once over GCC vector types and
// compiled once per instruction set (see isa_kernel.cpp), and the cheap tests
// of whether rounding a lane's double result to single is certain. A lane in
// doubt goes a slower, exact way.
//
// Why double is enough when the test passes:
//  - sin and cos: our sincos is within trig_error_ulps of the reference's
//    extended value (phase_sincos.hpp). Unless the double lies within
//    that bound of a point halfway between two singles, both round to the
//    same single.
//  - x = a·c − b·s: the products of two singles are exact in double. The
//    double sum and the extended sum are the exact sum rounded to 53 and 64
//    bits; rounding is monotone and halfway points between singles are
//    doubles, so the two fall on the same side of every halfway point unless
//    the double lands exactly on one.
// Results that would come out as subnormal singles, and NaNs, whose payload
// the model carries by rules of its own, fail the cheap tests here; they
// are taken by the way that handles samples of every class (any_samples.hpp).
#include "rotation/kernel_interface.hpp"
#include "rotation/reference/reference_model.hpp"
#include "rotation/vector/phase_sincos.hpp"
#include "rotation/common/single_rounding.hpp"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>
#ifdef __AVX__
#include <immintrin.h>
#endif

// Internal linkage throughout: each instruction set's copy stays in its own
// object file, so none can stand in for another at link time.
namespace wavrot::simd {
namespace {

// Vector types of W lanes: W phases, W samples, or W frames interleaved
// (vf2). GCC takes vector sizes only as constants, hence one line per width.
template <int W>
struct lanes;
#define WAVROT_LANES(W)                                                   \
  template <>                                                             \
  struct lanes<W> {                                                       \
    typedef double vd __attribute__((vector_size(8 * W)));                \
    typedef std::uint64_t vi __attribute__((vector_size(8 * W)));         \
    typedef float vf __attribute__((vector_size(4 * W)));                 \
    typedef float vf2 __attribute__((vector_size(8 * W)));                \
    typedef std::uint32_t vu2 __attribute__((vector_size(8 * W)));        \
    typedef std::int64_t vm __attribute__((vector_size(8 * W)));         \
  };
WAVROT_LANES(2)
WAVROT_LANES(4)
WAVROT_LANES(8)
#undef WAVROT_LANES

// Finite phases from largest_tiny_phase up take sincos_of_phase. No double
// lies within 2^-61 of a nonzero multiple of pi/2, so neither result comes
// out as a subnormal single. Smaller phases are tiny and take the closed form
// below.
constexpr std::uint64_t largest_tiny_phase_bits = std::bit_cast<std::uint64_t>(largest_tiny_phase);

// Lanes whose phase is tiny, zero and subnormals included.
template <typename vu>
inline vu phase_is_tiny(vu phase_bits) {
  return (phase_bits & magnitude_bits) < largest_tiny_phase_bits;
}

// A tiny phase x, |x| < t = largest_tiny_phase:
//  - cos x lies within x^2/2 < t^2/2 of 1, and the reference's extended
//    value within 2^-64 more; the nearest halfway point, 1 − 2^-25, is far off, so
//    the cosine rounds to 1.
//  - sin x lies within |x|^3/6 of x, and the reference's extended value
//    within a further |x|·2^-64. Halfway points between singles are doubles, and a
//    double other than x lies at least |x|·2^-53 from it (half a spacing, in
//    case it is in the binade below), or 2^-1074 below the normal doubles,
//    where |x|^3/6 is far smaller still. With t^2/6 + 2^-64 < 2^-53 the sine
//    therefore rounds like x itself, unless x is a halfway point. Among the
//    normal singles that shows in the dropped bits; below them x then lies
//    2^-150 from the single it rounds to.
// 2^-26 is the largest power of two that passes (2^-25 gives 2^-52.6).
static_assert(largest_tiny_phase * largest_tiny_phase / 6 + reference_relative_error < 0x1p-53);
static_assert(largest_tiny_phase * largest_tiny_phase / 2 + reference_relative_error < 0x1p-25);
constexpr std::uint64_t subnormal_single_halfway_bits = 0x3690000000000000; // 2^-150

// Lanes below 2^-150 in magnitude, which round to a zero single.
template <typename vu>
inline vu below_singles(vu value_bits) {
  return (value_bits & magnitude_bits) < subnormal_single_halfway_bits;
}
template <typename vu, typename vd>
inline vu tiny_sine_in_doubt(vd phase, vd phase_rounded_to_single) {
  const vu phase_bits = (vu)phase;
  const vu below_normal_singles = (phase_bits & magnitude_bits) < smallest_normal_single_bits;
  const vu on_halfway_point = (vu)on_halfway(phase_bits);
  const vu gap_bits = (vu)(phase - phase_rounded_to_single) & magnitude_bits; // exact: the two lie close
  const vu on_subnormal_halfway = gap_bits == subnormal_single_halfway_bits;
  return (below_normal_singles & on_subnormal_halfway) | (~below_normal_singles & on_halfway_point);
}

// A rotated sample in double: in doubt exactly on a halfway point, as a
// nonzero value below the normal singles, or as NaN (whose payload the
// model carries by rules of its own).
template <typename vu>
inline vu product_in_doubt(vu value_bits) {
  const vu m = value_bits & magnitude_bits;
  const vu out_of_range = ((m - smallest_normal_single_bits) > (infinity_bits - smallest_normal_single_bits)) & (m != 0);
  return (vu)on_halfway(value_bits) | out_of_range;
}

// The recurrence's certain c and s have a unit in the last place of at
// least smallest_turn_unit (proof in run_kernel.hpp). Turned by them, a frame
// whose samples a and b are each zero or ordinary (finite, and at least
// smallest_ordinary_sample in magnitude) can only be in doubt on a halfway
// point:
//  - a nonzero ordinary sample has a unit of at least 2^-85, so every
//    product, and the exact x = a·c − b·s and y = b·c + a·s, are whole
//    multiples of 2^-85 · 2^-41 = 2^-126. Nonzero, they are at least 2^-126,
//    the smallest normal single, and so are their roundings to double: none
//    lies among the subnormal singles, whose halfway points the test on the
//    dropped bits does not see.
//  - finite samples and turns keep every product and sum finite: no NaN.
// A frame with any other sample (subnormal, below smallest_ordinary_sample,
// infinite or NaN) is not covered by this.
constexpr double smallest_turn_unit = 0x1p-41;
constexpr float smallest_ordinary_sample = 0x1p-62f;
constexpr std::uint32_t smallest_ordinary_sample_bits = std::bit_cast<std::uint32_t>(smallest_ordinary_sample);
static_assert(smallest_turn_unit *
                  (std::bit_cast<float>(smallest_ordinary_sample_bits + 1) - smallest_ordinary_sample) >=
              0x1p-126);
constexpr std::uint32_t single_infinity_bits = 0x7F800000;

// Sample magnitudes m outside zero and the ordinary range, given m - 1 as
// well: m - 1 wraps for a zero, which then passes the lower bound.
template <typename vu2>
inline auto outside_ordinary_samples(vu2 m_less_one, vu2 m) {
  return (m_less_one < smallest_ordinary_sample_bits - 1) | (m >= single_infinity_bits);
}

// The magnitudes of many frames' samples, folded lane by lane: the smallest
// less one (so the smallest nonzero one; a zero wraps to the largest) and
// the largest. They are all zero or ordinary when neither is outside.
template <typename vu2>
struct sample_range {
  vu2 smallest_less_one = vu2{} - 1;
  vu2 largest = {};

  void add(vu2 sample_bits) {
    const vu2 m = sample_bits & 0x7FFFFFFF;
    smallest_less_one = m - 1 < smallest_less_one ? m - 1 : smallest_less_one;
    largest = m > largest ? m : largest;
  }
  template <typename vi>
  bool all_ordinary() const {
    return !any_lane<vi>((vi)outside_ordinary_samples(smallest_less_one, largest));
  }
};

template <typename vf, typename vf2, std::size_t... I>
inline vf even_lanes(vf2 v, std::index_sequence<I...>) {
  return __builtin_shufflevector(v, v, (2 * I)...);
}
template <typename vf, typename vf2, std::size_t... I>
inline vf odd_lanes(vf2 v, std::index_sequence<I...>) {
  return __builtin_shufflevector(v, v, (2 * I + 1)...);
}
template <typename vf2, typename vf, std::size_t W, std::size_t... I>
inline vf2 interleave(vf x, vf y, std::index_sequence<I...>) {
  return __builtin_shufflevector(x, y, ((I % 2) * W + I / 2)...);
}

// Singles widened to doubles, exactly. GCC 12 splits a widening to 256 or
// 512 bits into halves of two lanes, several instructions where the
// processor has one, which cost the AVX2 and AVX-512 kernels a fifth of
// their speed; there the one instruction is asked for (at 512 bits written
// zero-masked, with all lanes kept, which spares a false warning from GCC).
// Every other width and processor takes the portable form.
template <typename vd, typename vf>
inline vd widen(vf v) {
#ifdef __AVX512F__
  if constexpr (sizeof(vd) == 64) return (vd)_mm512_maskz_cvtps_pd(0xFF, (__m256)v);
#endif
#ifdef __AVX__
  if constexpr (sizeof(vd) == 32) return (vd)_mm256_cvtps_pd((__m128)v);
#endif
  return __builtin_convertvector(v, vd);
}

} // namespace
} // namespace wavrot::simd
