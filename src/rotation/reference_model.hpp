#pragma once
// The numeric model, written out rounding by rounding: the phase step, the
// running phase and the rotation of one frame. This is the reference every
// faster kernel must match bit for bit.
#include <bit>
#include <cstddef>
#include <limits>

static_assert(std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384,
              "long double must be the 80-bit extended format");
static_assert(std::numeric_limits<float>::is_iec559 && std::numeric_limits<double>::is_iec559);
static_assert(std::endian::native == std::endian::little, "samples are stored little-endian");

namespace wavrot {

inline constexpr double two_pi = 6.283185307179586; // bit pattern 401921FB54442D18

// The extended routine's cosl and sinl are taken to lie within 2^-62 of the
// true value, relative to it (2 units in the last place of extended). The
// tests check this against MPFR on every hard phase and millions of others.
inline constexpr double reference_relative_error = 0x1p-62;

// 2π·rate/125: product and quotient rounded to extended, the result to double.
double compute_phase_step(double rate);

// phase + phase_step: the exact sum rounded to extended, that rounded to double.
inline double advance_phase(double phase, double phase_step) {
  const long double sum = static_cast<long double>(phase_step) + static_cast<long double>(phase);
  return static_cast<double>(sum);
}

// cos and sin of the phase in extended precision, each rounded to single.
// Kept out of line so that the compiler cannot merge them into one sincos
// call, whose last bits may differ.
float cosine_single(double phase);
float sine_single(double phase);

// x = a·c − b·s: both products are exact in extended, the difference is
// rounded once to extended and then to single.
inline float rotated_x(float a, float b, float c, float s) {
  const long double ac = static_cast<long double>(a) * static_cast<long double>(c);
  const long double bs = static_cast<long double>(b) * static_cast<long double>(s);
  const long double x = ac - bs;
  return static_cast<float>(x);
}

// y = b·c + a·s, rounded the same way.
inline float rotated_y(float a, float b, float c, float s) {
  const long double bc = static_cast<long double>(b) * static_cast<long double>(c);
  const long double as = static_cast<long double>(a) * static_cast<long double>(s);
  const long double y = bc + as;
  return static_cast<float>(y);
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
