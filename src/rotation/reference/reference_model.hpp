#pragma once
// The numeric model, written out rounding by rounding: the phase step, the
// running phase and the rotation of one frame, in the extended format
// computed in integer arithmetic (extended/), so that every processor gives
// the same bits. This is the reference every faster kernel must match bit
// for bit.
#include "rotation/common/sin_cos.hpp"
#include "rotation/reference/extended/extended.hpp"

#include <bit>
#include <cstddef>
#include <limits>

static_assert(std::numeric_limits<float>::is_iec559 && std::numeric_limits<double>::is_iec559);
static_assert(std::endian::native == std::endian::little, "samples are stored little-endian");

namespace wavrot::reference {

inline constexpr double two_pi = 6.283185307179586; // bit pattern 401921FB54442D18

// 2π·rate/125: product and quotient rounded to extended, the result to double.
double compute_phase_step(double rate);

// The inline functions are in an unnamed namespace, as those of common/ and
// vector/: the kernels compile them for wider instruction sets, and each
// object's copy must stay its own.
namespace {

// phase + phase_step: the exact sum rounded to extended, that rounded to double.
inline double advance_phase(double phase, double phase_step) {
  return to_double(add(to_extended(phase_step), to_extended(phase)));
}

} // namespace

// sin and cos of the phase, correctly rounded to extended, each then rounded
// to single.
fp::sin_cos<float> sincos_single(double phase);

// e^{i·width·d}, by which the vector kernels carry the sine and cosine of a
// closed-form run from one group of `width` frames to the next: the sine and
// cosine of width·d, correctly rounded to extended, each then rounded to
// double. width·d must be exact: width a power of two, width·|d| finite.
fp::sin_cos<double> turn_factor(double d, int width);

// One frame (a, b) turned by the single c and s, written to frame[0] and
// frame[1]: x = a·c − b·s and y = b·c + a·s. Each product is exact in
// extended (24 + 24 bits); the difference and the sum are rounded once to
// extended and then to single.
namespace {
inline void rotate_frame_by(float* frame, float c, float s, float a, float b) {
  const extended ea = to_extended(a), eb = to_extended(b), ec = to_extended(c), es = to_extended(s);
  frame[0] = to_single(subtract(multiply(ea, ec), multiply(eb, es)));
  frame[1] = to_single(add(multiply(eb, ec), multiply(ea, es)));
}
} // namespace

// One frame (a, b) turned by `phase`, written to frame[0] and frame[1].
void rotate_frame_reference(float* frame, double phase, float a, float b);

// Rotates `frames` interleaved (a, b) pairs in place. `phase` is the phase of
// the frame before the first one and is left at that of the last one.
void rotate_block_reference(float* samples, std::size_t frames, double& phase, double phase_step);

} // namespace wavrot::reference
