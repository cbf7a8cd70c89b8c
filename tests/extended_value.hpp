#pragma once
// An extended value as a long double, for tests that do arithmetic on the
// reference's extended results, or as an MPFR number. Exact: long double is
// the extended format itself on x86-64, and IEEE binary128 elsewhere (on
// powerpc64le the tests are built for it), whose significand is wider and
// whose exponent range is the same.
#include "rotation/reference/extended/extended.hpp"

#include <mpfr.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace wavrot_test {

inline long double long_double_of(wavrot::reference::extended x) {
  static_assert(std::numeric_limits<long double>::digits >= 64 &&
                std::numeric_limits<long double>::min_exponent <= -16381);
  const bool negative = (x.sign_exponent & 0x8000) != 0;
  const int exponent_field = x.sign_exponent & 0x7FFF;
  long double magnitude;
  if (exponent_field == 0x7FFF) {
    magnitude = (x.significand << 1) == 0 ? std::numeric_limits<long double>::infinity()
                                          : std::numeric_limits<long double>::quiet_NaN();
  } else {
    // significand · 2^(e − 16383 − 63); subnormals share the smallest normals' exponent.
    magnitude = std::ldexp(static_cast<long double>(x.significand), (exponent_field == 0 ? 1 : exponent_field) - 16446);
  }
  return negative ? -magnitude : magnitude;
}

// The finite extended value x into `to` (of 64 bits or more), exactly. Not
// through long double: MPFR may be built for another long double format than
// the tests (on powerpc64le, IBM's pair of doubles).
inline void set_mpfr(mpfr_ptr to, wavrot::reference::extended x) {
  static_assert(sizeof(unsigned long) == sizeof x.significand);
  const int exponent_field = x.sign_exponent & 0x7FFF;
  mpfr_set_ui_2exp(to, x.significand, (exponent_field == 0 ? 1 : exponent_field) - 16446, MPFR_RNDN);
  if ((x.sign_exponent & 0x8000) != 0) mpfr_neg(to, to, MPFR_RNDN);
}

} // namespace wavrot_test
