#pragma once
// The numeric model, written out rounding by rounding: the phase step, the
// running phase and the rotation of one frame, in the extended format
// computed in integer arithmetic (extended/), so that every processor gives
// the same bits. This is the reference every faster kernel must match bit
// for bit.
#include "rotation/extended/extended.hpp"

#include <bit>
#include <cstddef>
#include <limits>

static_assert(std::numeric_limits<float>::is_iec559 && std::numeric_limits<double>::is_iec559);
static_assert(std::endian::native == std::endian::little, "samples are stored little-endian");

namespace wavrot {

inline constexpr double two_pi = 6.283185307179586; // bit pattern 401921FB54442D18

// The reference's cosine and sine are the true values correctly rounded to
// extended (sincos/extended_sincos.hpp): within half a unit in the last
// place of extended, which is at most 2^-64 of the value.
inline constexpr double reference_relative_error = 0x1p-64;

// 2π·rate/125: product and quotient rounded to extended, the result to double.
double compute_phase_step(double rate);

// phase + phase_step: the exact sum rounded to extended, that rounded to double.
inline double advance_phase(double phase, double phase_step) {
  return to_double(add(to_extended(phase_step), to_extended(phase)));
}

struct single_cos_sin {
  float cos;
  float sin;
};

// cos and sin of the phase, correctly rounded to extended, each then rounded
// to single.
single_cos_sin cos_sin_single(double phase);

// x = a·c − b·s: both products are exact in extended (24 + 24 bits), the
// difference is rounded once to extended and then to single.
inline float rotated_x(float a, float b, float c, float s) {
  const extended ac = multiply(to_extended(a), to_extended(c));
  const extended bs = multiply(to_extended(b), to_extended(s));
  return to_single(subtract(ac, bs));
}

// y = b·c + a·s, rounded the same way.
inline float rotated_y(float a, float b, float c, float s) {
  const extended bc = multiply(to_extended(b), to_extended(c));
  const extended as = multiply(to_extended(a), to_extended(s));
  return to_single(add(bc, as));
}

// One frame (a, b) turned by the single c and s, written to frame[0] and frame[1].
inline void rotate_frame_by(float* frame, float c, float s, float a, float b) {
  frame[0] = rotated_x(a, b, c, s);
  frame[1] = rotated_y(a, b, c, s);
}

// One frame (a, b) turned by `phase`, written to frame[0] and frame[1].
void rotate_frame_reference(float* frame, double phase, float a, float b);

// Rotates `frames` interleaved (a, b) pairs in place. `phase` is the phase of
// the frame before the first one and is left at that of the last one.
void rotate_block_reference(float* samples, std::size_t frames, double& phase, double phase_step);

} // namespace wavrot
