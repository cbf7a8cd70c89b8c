#pragma once
// The kernels' cheap tests of whether rounding a lane's double result to
// single is certain to give the single the model gives. A lane in doubt goes
// a slower, exact way.
//
// Why double is enough when the test passes:
//  - sin and cos: our sincos is within trig_error_ulps of the reference's
//    extended value (phase_sincos.hpp). Unless the double lies within that
//    bound of a point halfway between two singles, both round to the same
//    single.
//  - x = a·c − b·s: the products of two singles are exact in double. The
//    double sum and the extended sum are the exact sum rounded to 53 and 64
//    bits; rounding is monotone and halfway points between singles are
//    doubles, so the two fall on the same side of every halfway point unless
//    the double lands exactly on one.
// Results that would come out as subnormal singles, and NaNs, whose payload
// the model carries by rules of its own, fail the cheap tests here; they
// are taken by the way that handles samples of every class (any_samples.hpp).
#include "rotation/common/int_lanes.hpp"
#include "rotation/common/single_rounding.hpp"
#include "rotation/vector/tiny_phase.hpp"

#include <bit>
#include <cstdint>

namespace wavrot::simd {
namespace {

// ---- Tiny phases ----
//
// Finite phases from kernel_tiny_phase up take sincos_of_phase. No double
// lies within 2^-61 of a nonzero multiple of pi/2, so neither result comes
// out as a subnormal single. Smaller phases are tiny and take the closed form
// of tiny_phase.hpp: the cosine 1, the sine the phase rounded to single.
constexpr std::uint64_t kernel_tiny_phase_bits = std::bit_cast<std::uint64_t>(kernel_tiny_phase);

// Lanes whose phase is tiny, zero and subnormals included.
template <typename vu>
inline vu phase_is_tiny(vu phase_bits) {
  return (phase_bits & fp::magnitude_bits) < kernel_tiny_phase_bits;
}

constexpr std::uint64_t subnormal_single_halfway_bits = 0x3690000000000000; // 2^-150

// Lanes below 2^-150 in magnitude, which round to a zero single.
template <typename vu>
inline vu below_singles(vu value_bits) {
  return (value_bits & fp::magnitude_bits) < subnormal_single_halfway_bits;
}

// Lanes whose tiny phase lies on a point halfway between two singles, where
// the sine's rounding is in doubt: among the normal singles that shows in the
// dropped bits, below them as a gap of 2^-150 to the single it rounds to.
template <typename vu, typename vd>
inline vu tiny_sine_in_doubt(vd phase, vd phase_rounded_to_single) {
  const vu phase_bits = (vu)phase;
  const vu below_normal_singles = (phase_bits & fp::magnitude_bits) < fp::smallest_normal_single_bits;
  const vu on_halfway_point = (vu)fp::on_halfway(phase_bits);
  const vu gap_bits = (vu)(phase - phase_rounded_to_single) & fp::magnitude_bits; // exact: the two lie close
  const vu on_subnormal_halfway = gap_bits == subnormal_single_halfway_bits;
  return (below_normal_singles & on_subnormal_halfway) | (~below_normal_singles & on_halfway_point);
}

// ---- Rotated samples ----

// A rotated sample in double: in doubt exactly on a halfway point, as a
// nonzero value below the normal singles, or as NaN (whose payload the
// model carries by rules of its own).
template <typename vu>
inline vu product_in_doubt(vu value_bits) {
  const vu m = value_bits & fp::magnitude_bits;
  const vu out_of_range =
      ((m - fp::smallest_normal_single_bits) > (fp::infinity_bits - fp::smallest_normal_single_bits)) & (m != 0);
  return (vu)fp::on_halfway(value_bits) | out_of_range;
}

// ---- Ordinary samples ----
//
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
constexpr std::uint32_t single_magnitude_bits = 0x7FFFFFFF;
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
    const vu2 m = sample_bits & single_magnitude_bits;
    smallest_less_one = m - 1 < smallest_less_one ? m - 1 : smallest_less_one;
    largest = m > largest ? m : largest;
  }
  template <typename vi>
  bool all_ordinary() const {
    return !fp::any_lane<vi>((vi)outside_ordinary_samples(smallest_less_one, largest));
  }
};

} // namespace
} // namespace wavrot::simd
