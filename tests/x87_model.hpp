#pragma once
// The numeric model as it is computed literally in x87 long double, with the
// C library's cosl and sinl: an oracle for the tests on x86-64. The tool
// computes the same model in integer arithmetic (rotation/reference/extended/)
// with a correctly rounded sine and cosine; this one differs from it only
// where the library's cosl or sinl is not correctly rounded and that changes
// a single.
#if defined(__x86_64__)
#define WAVROT_HAS_X87_MODEL 1
#include <cmath>
#include <limits>

static_assert(std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384,
              "long double must be the 80-bit extended format");

namespace wavrot_test::x87_model {

inline constexpr double two_pi = 6.283185307179586;


// Out of line, so that the compiler cannot merge them into one sincosl
// call, whose last bits may differ.
__attribute__((noinline)) inline long double cosine(double phase) { return std::cos(static_cast<long double>(phase)); }
__attribute__((noinline)) inline long double sine(double phase) { return std::sin(static_cast<long double>(phase)); }

// A single or double loaded into an x87 register before any operation sees
// it, as the tool's x87 build loaded the samples: the load makes a
// signalling NaN quiet. (An operation that took it straight from memory,
// fmuls or faddl, would see it signalling, and then the other operand's NaN
// would win.) The software format takes every operand so.
template <class T>
inline long double loaded(T x) {
  long double v = x;
  asm volatile("" : "+t"(v));
  return v;
}

inline double compute_phase_step(double rate) {
  const long double product = loaded(rate) * loaded(two_pi);
  const long double quotient = product / 125.0L;
  return static_cast<double>(quotient);
}

inline double advance_phase(double phase, double phase_step) {
  const long double sum = loaded(phase_step) + loaded(phase);
  return static_cast<double>(sum);
}

inline float rotated_x(float a, float b, float c, float s) {
  const long double ac = loaded(a) * loaded(c);
  const long double bs = loaded(b) * loaded(s);
  return static_cast<float>(ac - bs);
}

inline float rotated_y(float a, float b, float c, float s) {
  const long double bc = loaded(b) * loaded(c);
  const long double as = loaded(a) * loaded(s);
  return static_cast<float>(bc + as);
}

inline void rotate_frame(float* frame, double phase, float a, float b) {
  const float c = static_cast<float>(cosine(phase));
  const float s = static_cast<float>(sine(phase));
  frame[0] = rotated_x(a, b, c, s);
  frame[1] = rotated_y(a, b, c, s);
}

} // namespace wavrot_test::x87_model
#endif
