// cos and sin of a double phase correctly rounded to extended by MPFR: 64
// bits of precision, extended's exponent range, its subnormals.
#include "extended_sincos.hpp"

#include "rotation/reference/extended/rounding.hpp"

#include <mpfr.h>

#include <cstdint>

namespace wavrot::reference {
namespace {

// MPFR writes x = m·2^e with 1/2 <= m < 1, so extended's normal range
// [2^-16382, 2^16384) is e from -16381 to 16384, and its subnormals reach
// down to 2^-16445, e = -16444.
constexpr mpfr_exp_t extended_emin = -16444;
constexpr mpfr_exp_t extended_emax = 16384;

// The extended value of y, which is nonzero and holds at most 64 significant
// bits, so that the rounding keeps it exactly.
extended value_of(mpfr_t y) {
  const bool negative = mpfr_signbit(y) != 0;
  const mpfr_exp_t e = mpfr_get_exp(y);
  mpfr_abs(y, y, MPFR_RNDN);
  mpfr_mul_2si(y, y, 64 - e, MPFR_RNDN); // exact: an integer in [2^63, 2^64)
  const std::uint64_t significand = mpfr_get_uj(y, MPFR_RNDN);
  using namespace extended_detail;
  return extended_of(round_to_format(extended_format, negative, significand, static_cast<int>(e) - 64, false));
}

} // namespace

fp::sin_cos<extended> sincos_extended_by_mpfr(double phase) {
  const mpfr_exp_t saved_emin = mpfr_get_emin();
  const mpfr_exp_t saved_emax = mpfr_get_emax();
  mpfr_set_emin(extended_emin);
  mpfr_set_emax(extended_emax);
  mpfr_t x, sin, cos;
  mpfr_init2(x, 53);
  mpfr_inits2(64, sin, cos, static_cast<mpfr_ptr>(nullptr));
  mpfr_set_d(x, phase, MPFR_RNDN); // exact
  const int inexact = mpfr_sin_cos(sin, cos, x, MPFR_RNDN);
  // mpfr_sin_cos folds both roundings' directions into one code: bits 0-1
  // for the sine, 2-3 for the cosine (0 exact, 1 up, 2 down).
  const auto direction = [](int code) { return code == 0 ? 0 : code == 1 ? 1 : -1; };
  mpfr_subnormalize(sin, direction(inexact & 3), MPFR_RNDN);
  mpfr_subnormalize(cos, direction((inexact >> 2) & 3), MPFR_RNDN);
  const fp::sin_cos<extended> result = {value_of(sin), value_of(cos)};
  mpfr_clears(x, sin, cos, static_cast<mpfr_ptr>(nullptr));
  mpfr_set_emin(saved_emin);
  mpfr_set_emax(saved_emax);
  return result;
}

} // namespace wavrot::reference
