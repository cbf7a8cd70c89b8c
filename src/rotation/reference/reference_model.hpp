#pragma once
// The numeric model, written out rounding by rounding: the phase step, the
// running phase and the rotation of one frame, in the extended format
// computed in integer arithmetic (extended/), so that every processor gives
// the same bits. This is the reference every faster kernel must match bit
// for bit.
#include "rotation/reference/extended/extended.hpp"

#include <bit>
#include <cstddef>
#include <limits>

static_assert(std::numeric_limits<float>::is_iec559 && std::numeric_limits<double>::is_iec559);
static_assert(std::endian::native == std::endian::little, "samples are stored little-endian");

namespace wavrot {

inline constexpr double two_pi = 6.283185307179586; // bit pattern 401921FB54442D18

// The reference's cosine and sine are the true values correctly rounded to
// extended (extended_sincos.hpp): within half a unit in the last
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

// One frame (a, b) turned by the single c and s, written to frame[0] and
// frame[1]: x = a·c − b·s and y = b·c + a·s. Each product is exact in
// extended (24 + 24 bits); the difference and the sum are rounded once to
// extended and then to single.
inline void rotate_frame_by(float* frame, float c, float s, float a, float b) {
  const extended ea = to_extended(a), eb = to_extended(b), ec = to_extended(c), es = to_extended(s);
  frame[0] = to_single(subtract(multiply(ea, ec), multiply(eb, es)));
  frame[1] = to_single(add(multiply(eb, ec), multiply(ea, es)));
}

// One frame (a, b) turned by `phase`, written to frame[0] and frame[1].
void rotate_frame_reference(float* frame, double phase, float a, float b);

// Rotates `frames` interleaved (a, b) pairs in place. `phase` is the phase of
// the frame before the first one and is left at that of the last one.
void rotate_block_reference(float* samples, std::size_t frames, double& phase, double phase_step);

} // namespace wavrot
