#pragma once
// The 80-bit extended format of IEEE 754, computed in integer arithmetic:
// the same bits on every processor, the bits x87 long double gives on
// x86-64. Each operation takes the exact result and rounds it once, to
// nearest with ties to even, keeping the format's whole exponent range
// (subnormals down to 2^-16445, overflow to infinity). NaNs, infinities and
// invalid operations follow the x87 rules, written out in arithmetic.cpp and
// conversions.cpp.
#include <cstdint>

namespace wavrot::reference {

// A value of the 80-bit extended format, in the format's own layout.
struct extended {
  std::uint64_t significand = 0;   // explicit integer bit at bit 63
  std::uint16_t sign_exponent = 0; // sign at bit 15, biased exponent (bias 16383) below it
  friend bool operator==(const extended&, const extended&) = default;
};

extended to_extended(double x); // exact
extended to_extended(float x);  // exact
double to_double(extended x);   // rounded to nearest, ties to even, gradual underflow, overflow to infinity
float to_single(extended x);    // the same to single

extended add(extended a, extended b);      // the exact sum rounded once to extended
extended subtract(extended a, extended b); // the exact difference rounded once
extended multiply(extended a, extended b); // the exact product rounded once
extended divide(extended a, extended b);   // the exact quotient rounded once

} // namespace wavrot::reference
