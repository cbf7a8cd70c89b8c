#pragma once
// The reference's sine and cosine: sin and cos of a double phase, each
// correctly rounded to extended (to nearest, ties to even), the same on
// every processor. An evaluation of our own to about 92 bits decides nearly
// every result; MPFR decides the rest.
#include "rotation/common/sin_cos.hpp"
#include "rotation/reference/extended/extended.hpp"

#include <optional>

namespace wavrot::reference {

// Infinite and NaN phases give NaN, as x − x does.
fp::sin_cos<extended> sincos_extended(double phase);

// The extended value that every value within the rounding test's window of
// hi + lo rounds to (|lo| <= ulp(hi)/2), or nothing when the window holds a
// point where the rounding changes.
std::optional<extended> certain_rounding(double hi, double lo);

// The same from MPFR alone: slow, for phases where our evaluation cannot
// decide the rounding, and for the tests. Finite phases only.
fp::sin_cos<extended> sincos_extended_by_mpfr(double phase);

} // namespace wavrot::reference
