#pragma once
// The error model both sides of the numeric model prove their bounds in: the
// unit roundoff of double, and how far the reference's extended sine and
// cosine lie from the true values. Every proof's constants live in a
// namespace `bound`: this one, the reference's and the vector side's.
namespace wavrot::fp {
namespace {
namespace bound {

// The unit roundoff of double: a rounded operation's relative error is at
// most u (barring underflow).
constexpr double u = 0x1p-53;

// The reference's cosine and sine are the true values correctly rounded to
// extended (reference/extended_sincos.hpp): within half a unit in the last
// place of extended, which is at most 2^-64 of the value.
constexpr double reference_relative_error = 0x1p-64;

} // namespace bound
} // namespace
} // namespace wavrot::fp
