// The reference's sine and cosine, correctly rounded to extended: the Taylor
// coefficients against MPFR, the rounding test's window at its edges, the
// end of the tiny phases, special phases, and our evaluation against MPFR's
// own correctly rounded sincos. (Every hard phase and millions of random
// ones are checked against the true values in test_hard_phases.cpp.)
#include "bits.hpp"
#include "extended_value.hpp"
#include "rotation/reference/accurate_sincos.hpp"
#include "rotation/reference/extended_sincos.hpp"

#include <mpfr.h>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>

namespace {

using namespace wavrot;
using wavrot_test::bits;
using namespace wavrot::reference;
using wavrot_test::long_double_of;

::testing::AssertionResult same_extended(extended actual, extended expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << std::hex << actual.sign_exponent << ":" << actual.significand << ", expected "
                                       << expected.sign_exponent << ":" << expected.significand;
}

TEST(TaylorCoefficients, AreTheFactorialsToTwoDoubles) {
  mpfr_t exact, rest;
  mpfr_inits2(400, exact, rest, static_cast<mpfr_ptr>(nullptr));
  const auto check = [&](const reference::dd& c, unsigned long n, int sign, const char* series) {
    mpfr_fac_ui(exact, n, MPFR_RNDN); // exact at 400 bits
    mpfr_ui_div(exact, 1, exact, MPFR_RNDN);
    if (sign < 0) mpfr_neg(exact, exact, MPFR_RNDN);
    EXPECT_EQ(bits(c.hi), bits(mpfr_get_d(exact, MPFR_RNDN))) << series << " 1/" << n << "!";
    mpfr_sub_d(rest, exact, c.hi, MPFR_RNDN);
    mpfr_sub_d(rest, rest, c.lo, MPFR_RNDN);
    mpfr_div(rest, rest, exact, MPFR_RNDN);
    EXPECT_LE(std::fabs(mpfr_get_d(rest, MPFR_RNDU)), 0x1p-106) << series << " 1/" << n << "!";
  };
  for (unsigned long k = 0; k < reference::taylor_coefficients::terms; ++k) {
    check(reference::taylor_coefficients::sine[k], 2 * k + 1, k % 2 ? -1 : 1, "sine");
    check(reference::taylor_coefficients::cosine[k], 2 * k, k % 2 ? -1 : 1, "cosine");
  }
  // The first terms left out, rounded up.
  const unsigned long n = 2 * reference::taylor_coefficients::terms;
  mpfr_fac_ui(exact, n + 1, MPFR_RNDN);
  mpfr_ui_div(exact, 1, exact, MPFR_RNDN);
  EXPECT_LE(mpfr_cmp_d(exact, reference::taylor_coefficients::sine_next), 0) << "1/" << n + 1 << "!";
  mpfr_fac_ui(exact, n, MPFR_RNDN);
  mpfr_ui_div(exact, 1, exact, MPFR_RNDN);
  EXPECT_LE(mpfr_cmp_d(exact, reference::taylor_coefficients::cosine_next), 0) << "1/" << n << "!";
  mpfr_clears(exact, rest, static_cast<mpfr_ptr>(nullptr));
}

// The rounding test around a point halfway between two extended values:
// inside its window in doubt, beyond it certain, and then the nearer
// neighbour. Offsets in units of the window, 2^-91·|hi|: halving the window
// would pass 0.75, doubling it would doubt 1.5.
TEST(RoundingTest, WindowAroundTheMidpointIsTheDerivedBound) {
  struct offset_case {
    double windows;
    bool in_doubt;
  };
  const offset_case offsets[] = {{0, true},     {0.5, true},  {-0.5, true},  {0.75, true}, {-0.75, true},
                                 {1.5, false}, {-1.5, false}, {2, false},    {-2, false},  {40, false}};
  // hi with few significant bits, so that every lo below is exact; the last
  // two are powers of two whose lo points into the binade below, where the
  // extended spacing is half as wide.
  struct base_case {
    double hi;
    bool into_binade_below;
  };
  const base_case bases[] = {{1.0, false},  {1.5, false}, {-0x1.4p-3, false}, {0x1.cp10, false},
                             {0x1p-61, false}, {1.0, true},  {-0x1p-20, true}};
  for (const base_case& b : bases) {
    const int e = std::ilogb(b.hi);
    const double sign = b.hi < 0 ? -1 : 1;
    // The midpoint's distance from hi, away from zero or toward it.
    const double half_spacing = b.into_binade_below ? -std::ldexp(sign, e - 65) : std::ldexp(sign, e - 64);
    const double window = 0x1p-91 * std::fabs(b.hi);
    for (const offset_case& o : offsets) {
      const double lo = half_spacing + o.windows * window * sign * (b.into_binade_below ? -1 : 1);
      const std::optional<extended> rounded = certain_rounding(b.hi, lo);
      EXPECT_EQ(!rounded.has_value(), o.in_doubt) << std::hexfloat << b.hi << " + " << lo << ", offset " << o.windows;
      if (!rounded) continue;
      // Beyond the midpoint it rounds to the far neighbour, before it to hi.
      const long double expected = o.windows > 0 ? static_cast<long double>(b.hi) + 2.0L * half_spacing : b.hi;
      EXPECT_EQ(long_double_of(*rounded), expected) << std::hexfloat << b.hi << " + " << lo;
    }
  }
}

// Below 2^-32 sin x rounds to x and cos x to 1, and the first double above
// 2^-32 is where the cosine's rounding leaves 1: the shortcut ends where its
// proof does.
TEST(TinyPhases, EndWhereTheirRoundingChanges) {
  const double edge = 0x1p-32;
  for (double x : {0x1p-1074, -0x1p-1022, 1e-300, -0x1p-40, 0x1p-33, std::nextafter(edge, 0.0), edge,
                   std::nextafter(edge, 1.0), -std::nextafter(edge, 1.0)}) {
    const fp::sin_cos<extended> ours = sincos_extended(x);
    const fp::sin_cos<extended> exact = sincos_extended_by_mpfr(x);
    EXPECT_TRUE(same_extended(ours.sin, exact.sin)) << std::hexfloat << x;
    EXPECT_TRUE(same_extended(ours.cos, exact.cos)) << std::hexfloat << x;
    if (std::fabs(x) < edge) {
      EXPECT_EQ(long_double_of(ours.sin), x) << std::hexfloat << x;
      EXPECT_EQ(long_double_of(ours.cos), 1.0L) << std::hexfloat << x;
    }
  }
  EXPECT_EQ(long_double_of(sincos_extended(edge).cos), 1.0L);
  EXPECT_EQ(long_double_of(sincos_extended(std::nextafter(edge, 1.0)).cos), 1.0L - 0x1p-64L);
}

// Zeros keep their sign; infinities give the default NaN and NaNs
// themselves, made quiet, as x − x does.
TEST(SpecialPhases, GiveWhatXMinusXGives) {
  const extended default_nan{0xC000000000000000, 0xFFFF};
  const extended one{0x8000000000000000, 0x3FFF};
  struct special {
    std::uint64_t phase_bits;
    extended sin, cos;
  };
  const special cases[] = {
      {0x0000000000000000, {0, 0x0000}, one},
      {0x8000000000000000, {0, 0x8000}, one},
      {0x7FF0000000000000, default_nan, default_nan},
      {0xFFF0000000000000, default_nan, default_nan},
      {0x7FF8000000000123, {0xC000000000091800, 0x7FFF}, {0xC000000000091800, 0x7FFF}},
      {0xFFF8000000000456, {0xC00000000022B000, 0xFFFF}, {0xC00000000022B000, 0xFFFF}},
      {0x7FF0000000000123, {0xC000000000091800, 0x7FFF}, {0xC000000000091800, 0x7FFF}}, // signalling
  };
  for (const special& c : cases) {
    const fp::sin_cos<extended> r = sincos_extended(std::bit_cast<double>(c.phase_bits));
    EXPECT_TRUE(same_extended(r.sin, c.sin)) << std::hex << c.phase_bits;
    EXPECT_TRUE(same_extended(r.cos, c.cos)) << std::hex << c.phase_bits;
  }
}

// Our evaluation with its rounding test gives MPFR's correctly rounded
// values, on phases of every binade and sign; and MPFR's exponent range is
// left as it was.
TEST(ExtendedSincos, EqualsMpfrOnRandomPhases) {
  std::mt19937_64 random(77);
  const mpfr_exp_t emin = mpfr_get_emin(), emax = mpfr_get_emax();
  for (int i = 0; i < 100000; ++i) {
    const std::uint64_t exponent = i % 2 ? random() % 2047 : 1023 - 40 + random() % 90;
    const double x = std::bit_cast<double>((random() & 0x800FFFFFFFFFFFFF) | exponent << 52);
    const fp::sin_cos<extended> ours = sincos_extended(x);
    const fp::sin_cos<extended> exact = sincos_extended_by_mpfr(x);
    ASSERT_TRUE(same_extended(ours.sin, exact.sin)) << "sin " << std::hexfloat << x;
    ASSERT_TRUE(same_extended(ours.cos, exact.cos)) << "cos " << std::hexfloat << x;
  }
  EXPECT_EQ(mpfr_get_emin(), emin);
  EXPECT_EQ(mpfr_get_emax(), emax);
}

} // namespace
