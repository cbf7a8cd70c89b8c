#include "extended_sincos.hpp"

#include "rotation/common/error_model.hpp"
#include "rotation/reference/accurate_sincos.hpp"
#include "rotation/reference/extended/binary_format.hpp"

#include <cmath>

namespace wavrot::reference {
namespace {

// Below this in magnitude, sin x rounds to x and cos x to 1. For 0 < |x| <
// 2^-32, x - sin x lies between 0 and |x|³/6 < 2^-66·|x|, while the extended
// values next to x (a double, so an extended value itself) are at least
// 2^-64·|x| away: the midpoints at least 2^-65·|x|. And 1 - cos x lies
// between 0 and x²/2 < 2^-65, the distance from 1 to the midpoint below it.
constexpr double reference_tiny_phase = 0x1p-32;

// The rounding test. The true value t lies within e = accurate_sincos_error
// of v = hi + lo, relative to t, so within D = e·(1 + 2^-52)·|hi| of v
// (|t| <= |v|/(1 - e), |v| <= (1 + u)|hi|). The window w·|hi| (exact: w is a
// power of two and |hi| far above the subnormals) is added to lo and
// rounded, which moves it by at most u·(u·|hi| + w·|hi|); so hi + RN(lo - w·|hi|)
// <= v - D <= t whenever w·(1 - u) >= e·(1 + 2^-52) + u², and the same above.
// Rounding to extended is monotone: when both ends of the window round to the
// same extended value, so does t.
constexpr double rounding_test_window = 0x1p-91;
static_assert(rounding_test_window * (1 - bound::u) >= bound::accurate_sincos_error * (1 + 0x1p-52) + bound::u * bound::u);

// Rounding correctly to extended's 64 bits leaves each result within 2^-64
// of the true value, relative to it: the error the vector side builds on.
static_assert(extended_detail::extended_format.precision == 64 && fp::bound::reference_relative_error == 0x1p-64);

} // namespace

std::optional<extended> certain_rounding(double hi, double lo) {
  const double window = rounding_test_window * std::fabs(hi);
  const extended head = to_extended(hi);
  const extended low = add(head, to_extended(lo - window));
  const extended high = add(head, to_extended(lo + window));
  if (low == high) return low;
  return std::nullopt;
}

fp::sin_cos<extended> sincos_extended(double phase) {
  if (!std::isfinite(phase)) {
    const extended x = to_extended(phase);
    const extended nan = subtract(x, x);
    return {nan, nan};
  }
  if (std::fabs(phase) < reference_tiny_phase) return {to_extended(phase), to_extended(1.0)};
  const fp::sin_cos<dd> v = accurate_sincos(phase);
  const std::optional<extended> sin = certain_rounding(v.sin.hi, v.sin.lo);
  const std::optional<extended> cos = certain_rounding(v.cos.hi, v.cos.lo);
  if (sin && cos) return {*sin, *cos};
  const fp::sin_cos<extended> exact = sincos_extended_by_mpfr(phase);
  return {sin ? *sin : exact.sin, cos ? *cos : exact.cos};
}

} // namespace wavrot::reference
