// sincos_of_phase against MPFR (the true values) and against the extended
// routine the reference model uses; the facts about doubles its bound rests
// on; the doubt test at its edges; the worst sincos the bound allows.
#include "bits.hpp"
#include "extended_value.hpp"
#include "rotation/kernel_choice.hpp"
#include "rotation/reference/extended_sincos.hpp"
#include "rotation/vector/phase_sincos.hpp"
#include "worst_sincos.hpp"

#include <gmp.h>
#include <mpfr.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

// phase_sincos_isa.cpp, built for each instruction set of the kernels.
#define WAVROT_INSTRUCTION_SET(name, width, runs)                                                   \
  namespace wavrot_test::name {                                                                    \
  void sincos_of_phases(const double* phases, double* sin_out, double* cos_out, std::size_t n);    \
  }
#include "test_phase_sincos_instruction_sets.inc"
#undef WAVROT_INSTRUCTION_SET

namespace wavrot::simd {
namespace {

using namespace wavrot::fp;
using namespace wavrot::reference;

typedef double vd2 __attribute__((vector_size(16)));
typedef double vd4 __attribute__((vector_size(32)));
typedef double vd8 __attribute__((vector_size(64)));
typedef std::uint64_t vu2 __attribute__((vector_size(16)));

using wavrot_test::bits;
using wavrot_test::double_of;
bool in_doubt(double d) { return sincos_in_doubt<std::uint64_t>(bits(d)) != 0; }

// ---- MPFR ----

struct mpfr_value {
  mpfr_t v;
  explicit mpfr_value(mpfr_prec_t precision = 256) { mpfr_init2(v, precision); }
  ~mpfr_value() { mpfr_clear(v); }
  mpfr_value(const mpfr_value&) = delete;
  mpfr_value& operator=(const mpfr_value&) = delete;
};

// |d - t| in units of the last place of d (a normal double).
double ulps_between(double d, const mpfr_t t) {
  mpfr_value diff;
  mpfr_sub_d(diff.v, t, d, MPFR_RNDN);
  mpfr_mul_2si(diff.v, diff.v, 52 - std::ilogb(d), MPFR_RNDN);
  return std::fabs(mpfr_get_d(diff.v, MPFR_RNDU));
}

// |e - t| / |t| for the extended routine's e.
double relative_error(wavrot::reference::extended e, const mpfr_t t) {
  mpfr_value diff(320);
  wavrot_test::set_mpfr(diff.v, e);
  mpfr_sub(diff.v, diff.v, t, MPFR_RNDN);
  mpfr_div(diff.v, diff.v, t, MPFR_RNDN);
  return std::fabs(mpfr_get_d(diff.v, MPFR_RNDU));
}

// ---- The facts about doubles the reduction's bound rests on ----
//
// In the binade [2^E, 2^(E+1)) the doubles are x = m·2^(E-52), 2^52 <= m <
// 2^53, and x - k·pi/2 = (pi/2)·(m·beta - k) with beta = 2^(E-52)·2/pi. By
// Lagrange's theorem on best approximations, no m below the next convergent
// denominator of beta's continued fraction beats the last convergent
// denominator q below 2^53: min over 0 < m < 2^53 of ||m·beta|| = ||q·beta||.
// beta is taken from 2/pi cut to `precision` bits, which moves m·beta by less
// than 2^(E + 1 - precision).
struct binade_distance {
  int exponent;
  double log2_distance; // of the lower bound on |x - k·pi/2|
  std::uint64_t closest_m; // the m that attains it; below 2^52 it is a double of a lower binade
};

std::vector<binade_distance> closest_approaches(int lowest_exponent, int highest_exponent) {
  constexpr long precision = 1600;
  mpfr_value two_over_pi(precision + 64);
  mpfr_const_pi(two_over_pi.v, MPFR_RNDN);
  mpfr_ui_div(two_over_pi.v, 2, two_over_pi.v, MPFR_RNDD);
  mpfr_mul_2si(two_over_pi.v, two_over_pi.v, precision, MPFR_RNDD);
  mpz_t n, num, den, x, y, a, k, k1, k2, limit, t;
  for (mpz_ptr z : {n, num, den, x, y, a, k, k1, k2, limit, t}) mpz_init(z);
  mpfr_get_z(n, two_over_pi.v, MPFR_RNDD); // 2/pi·2^precision, cut
  mpz_ui_pow_ui(limit, 2, 53);

  std::vector<binade_distance> result;
  for (int e = lowest_exponent; e <= highest_exponent; ++e) {
    // beta mod 1 = num/den.
    mpz_set(num, n);
    mpz_ui_pow_ui(den, 2, static_cast<unsigned long>(precision - (e - 52)));
    mpz_mod(num, num, den);
    // Denominators k_i of the convergents of num/den = [0; a1, a2, ...],
    // up to the last below 2^53.
    mpz_set(x, num);
    mpz_set(y, den);
    mpz_set_ui(k2, 1), mpz_set_ui(k1, 0);
    while (mpz_sgn(y) != 0) {
      mpz_fdiv_q(a, x, y);
      mpz_mul(k, a, k1);
      mpz_add(k, k, k2);
      if (mpz_cmp(k, limit) >= 0) break;
      mpz_set(k2, k1), mpz_set(k1, k);
      mpz_mul(t, a, y);
      mpz_sub(t, x, t);
      mpz_set(x, y), mpz_set(y, t);
    }
    // ||q·num/den|| with q = k1.
    mpz_mul(t, k1, num);
    mpz_mod(t, t, den);
    mpz_sub(x, den, t);
    if (mpz_cmp(x, t) < 0) mpz_set(t, x);
    mpfr_value d(128), pi_half(128), slack(128);
    mpfr_set_z(d.v, t, MPFR_RNDD);
    mpfr_div_z(d.v, d.v, den, MPFR_RNDD);
    mpfr_set_ui_2exp(slack.v, 1, e + 1 - precision, MPFR_RNDU);
    mpfr_sub(d.v, d.v, slack.v, MPFR_RNDD);
    mpfr_const_pi(pi_half.v, MPFR_RNDD);
    mpfr_mul_2si(pi_half.v, pi_half.v, -1, MPFR_RNDD);
    mpfr_mul(d.v, d.v, pi_half.v, MPFR_RNDD);
    mpfr_log2(d.v, d.v, MPFR_RNDD);
    const std::uint64_t q = mpz_get_ui(k1);
    result.push_back({e, mpfr_get_d(d.v, MPFR_RNDD), q});
  }
  for (mpz_ptr z : {n, num, den, x, y, a, k, k1, k2, limit, t}) mpz_clear(z);
  return result;
}

const std::vector<binade_distance>& every_binade() {
  static const std::vector<binade_distance> binades = closest_approaches(0, 1023);
  return binades;
}

TEST(PhaseSincosFacts, EveryDoubleKeepsTheDistanceTheReductionReliesOn) {
  double closest = 0;
  int closest_exponent = 0;
  for (const binade_distance& b : every_binade()) {
    // (F1): at least 2^-61 from every nonzero multiple of pi/2 (below 1 the
    // nearest nonzero multiple, pi/2 itself, is more than 1/2 away).
    EXPECT_GE(b.log2_distance, -61.0) << "binade 2^" << b.exponent;
    // (F2): below 2^45, at least 2^-100·x, with x < 2^(E + 1).
    if (b.exponent < 45) {
      EXPECT_GE(b.log2_distance, b.exponent + 1 - 100.0) << "binade 2^" << b.exponent;
    }
    if (closest == 0 || b.log2_distance < closest) {
      closest = b.log2_distance;
      closest_exponent = b.exponent;
    }
  }
  // The closest known: 6381956970095103·2^797, 2^-60.89 from a multiple.
  EXPECT_EQ(closest_exponent, 849);
  EXPECT_NEAR(closest, -60.888, 0.001);
}

TEST(PhaseSincosFacts, TwoOverPiBitsMatchMpfr) {
  mpfr_value two_over_pi(1400);
  mpfr_const_pi(two_over_pi.v, MPFR_RNDN);
  mpfr_ui_div(two_over_pi.v, 2, two_over_pi.v, MPFR_RNDN);
  mpz_t all, word;
  mpz_inits(all, word, nullptr);
  constexpr int words = sizeof two_over_pi_bits / sizeof two_over_pi_bits[0];
  mpfr_mul_2si(two_over_pi.v, two_over_pi.v, 64 * words, MPFR_RNDN);
  mpfr_get_z(all, two_over_pi.v, MPFR_RNDD);
  for (int j = words - 1; j >= 0; --j) {
    mpz_fdiv_r_2exp(word, all, 64);
    mpz_fdiv_q_2exp(all, all, 64);
    const std::uint64_t expected = (std::uint64_t{mpz_getlimbn(word, 0)});
    EXPECT_EQ(two_over_pi_bits[j], mpz_size(word) == 0 ? 0 : expected) << "word " << j;
  }
  mpz_clears(all, word, nullptr);
}

// ---- sincos_of_phase against MPFR and the extended routine ----

// Worst errors seen, and how many results the doubt test held back.
struct sincos_checker {
  double worst_ulps = 0;
  double worst_phase = 0;
  double worst_reference_error = 0;
  std::uint64_t checked = 0;
  std::uint64_t doubted = 0;

  void check(double x, double d, bool is_sin) {
    mpfr_value phase(64), t;
    mpfr_set_d(phase.v, x, MPFR_RNDN);
    if (is_sin) {
      mpfr_sin(t.v, phase.v, MPFR_RNDN);
    } else {
      mpfr_cos(t.v, phase.v, MPFR_RNDN);
    }
    const sin_cos<extended> extended_value = sincos_extended(x);
    const extended reference_value = is_sin ? extended_value.sin : extended_value.cos;
    const long double reference = wavrot_test::long_double_of(reference_value);
    const char* name = is_sin ? "sin" : "cos";
    ++checked;
    if (x != 0) {
      const double reference_error = relative_error(reference_value, t.v);
      if (reference_error > worst_reference_error) worst_reference_error = reference_error;
      EXPECT_LE(reference_error, bound::reference_relative_error) << "extended " << name << " of " << std::hexfloat << x;
    }
    if (in_doubt(d)) {
      ++doubted;
    } else {
      EXPECT_EQ(bits(static_cast<float>(d)) , bits(static_cast<float>(reference)))
          << name << " of " << std::hexfloat << x << " = " << d << " declared certain";
    }
    if (std::fabs(d) < 0x1p-126) {
      EXPECT_TRUE(in_doubt(d)) << name << " of " << std::hexfloat << x;
      return;
    }
    const double ulps = ulps_between(d, t.v);
    if (ulps > worst_ulps) worst_ulps = ulps, worst_phase = x;
    EXPECT_LE(ulps, bound::sincos_ulps) << name << " of " << std::hexfloat << x << " = " << d;
  }

  template <class vd>
  void check_all(const std::vector<double>& phases) {
    constexpr int W = sizeof(vd) / sizeof(double);
    for (std::size_t i = 0; i + W <= phases.size(); i += W) {
      vd p;
      std::memcpy(&p, &phases[i], sizeof p);
      const sin_cos<vd> r = sincos_of_phase<vd>(p);
      for (int l = 0; l < W; ++l) {
        check(p[l], r.sin[l], true);
        check(p[l], r.cos[l], false);
      }
    }
  }
};

// Doubles close to multiples of pi/2: the closest of each binade (from the
// continued fractions above), its neighbours, and a dozen known ones.
std::vector<double> hard_phases() {
  std::vector<double> phases = {
      0x1.6c6cbc45dc8dep+5,               // the closest below 2^46
      0x1.065c829d6873p+40,               // where SLEEF's sincos misses its 3.5 ulp
      std::ldexp(6381956970095103.0, 797), // the closest of all doubles
      std::ldexp(6411027962775774.0, -47),
      std::ldexp(3205513981387887.0, -46),
      0x1.921fb54442d18p+0,               // pi/2
      0x1.921fb54442d18p+1,               // pi
      0x1.2d97c7f3321d2p+1,               // 3·pi/4
      0x1.fffffffffffffp+44,              // the last Cody-Waite phase
      0x1p45,                             // the first Payne-Hanek phase
      0x1.fffffffffffffp+1023,            // the largest double
      1e22,
  };
  for (const binade_distance& b : every_binade()) {
    if (b.closest_m == 0) continue;
    const double x = std::ldexp(static_cast<double>(b.closest_m), b.exponent - 52);
    phases.push_back(x);
    phases.push_back(std::nextafter(x, 0.0));
    phases.push_back(std::nextafter(x, 2 * x));
  }
  // Nearest doubles to k·pi/2 for large k, from MPFR.
  std::mt19937_64 random(11);
  for (int i = 0; i < 200; ++i) {
    mpfr_value v(2200);
    mpfr_const_pi(v.v, MPFR_RNDN);
    mpfr_mul_2si(v.v, v.v, -1, MPFR_RNDN);
    mpfr_mul_ui(v.v, v.v, random() >> 1, MPFR_RNDN);
    mpfr_mul_2si(v.v, v.v, static_cast<long>(random() % 950), MPFR_RNDN);
    phases.push_back(mpfr_get_d(v.v, MPFR_RNDN));
  }
  const std::size_t n = phases.size();
  for (std::size_t i = 0; i < n; ++i) phases.push_back(-phases[i]);
  while (phases.size() % 8 != 0) phases.push_back(1.0);
  return phases;
}

// Random phases: a quarter with any bit pattern of a finite double
// (subnormals included), the rest spread over the binades below 2^64.
std::vector<double> random_phases(std::size_t n, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::vector<double> phases(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint64_t r = random();
    const std::uint64_t exponent = i % 4 == 0 ? (r >> 53) % 2047 : 1023 - 40 + (r >> 53) % 104;
    phases[i] = double_of((r & (std::uint64_t{1} << 63)) | exponent << 52 | (random() >> 12));
  }
  return phases;
}

TEST(PhaseSincos, HardPhasesWithinTheBound) {
  sincos_checker c;
  c.check_all<vd8>(hard_phases());
  std::printf("hard phases: %llu results, worst %.4f ulp at %a (bound %.4f), extended routine within %.3g\n",
              static_cast<unsigned long long>(c.checked), c.worst_ulps, c.worst_phase, bound::sincos_ulps,
              c.worst_reference_error);
}

TEST(PhaseSincos, RandomPhasesWithinTheBound) {
  sincos_checker c;
  c.check_all<vd8>(random_phases(1 << 20, 42));
  std::printf("random phases: %llu results, %llu in doubt, worst %.4f ulp at %a, extended routine within %.3g\n",
              static_cast<unsigned long long>(c.checked), static_cast<unsigned long long>(c.doubted),
              c.worst_ulps, c.worst_phase, c.worst_reference_error);
}

// Every width gives the same bits, whichever path each lane takes.
TEST(PhaseSincos, SameBitsAtEveryWidth) {
  const std::vector<double> phases = random_phases(1 << 16, 7);
  for (std::size_t i = 0; i < phases.size(); i += 8) {
    vd8 p8;
    std::memcpy(&p8, &phases[i], sizeof p8);
    const sin_cos<vd8> r8 = sincos_of_phase<vd8>(p8);
    for (int half = 0; half < 2; ++half) {
      vd4 p4;
      std::memcpy(&p4, &phases[i + 4 * half], sizeof p4);
      const sin_cos<vd4> r4 = sincos_of_phase<vd4>(p4);
      for (int l = 0; l < 4; ++l) {
        vd2 p2 = {phases[i + 4 * half + l], 0.0};
        const sin_cos<vd2> r2 = sincos_of_phase<vd2>(p2);
        ASSERT_EQ(bits(r2.sin[0]), bits(r4.sin[l])) << std::hexfloat << p2[0];
        ASSERT_EQ(bits(r2.cos[0]), bits(r4.cos[l])) << std::hexfloat << p2[0];
        ASSERT_EQ(bits(r8.sin[4 * half + l]), bits(r4.sin[l])) << std::hexfloat << p2[0];
        ASSERT_EQ(bits(r8.cos[4 * half + l]), bits(r4.cos[l])) << std::hexfloat << p2[0];
      }
    }
  }
}

// The build for each instruction set of the kernels, those with a fused
// multiply-add among them, gives the baseline's bits, so every check above
// holds for them too.
TEST(PhaseSincos, SameBitsOnEveryInstructionSet) {
  std::vector<double> phases = random_phases(1 << 18, 9);
  const std::vector<double> hard = hard_phases();
  phases.insert(phases.end(), hard.begin(), hard.end());
  const std::size_t n = phases.size();
  std::vector<double> sin_base(n), cos_base(n), sin_isa(n), cos_isa(n);
  for (std::size_t i = 0; i < n; i += 2) {
    const sin_cos<vd2> r = sincos_of_phase<vd2>(vd2{phases[i], phases[i + 1]});
    std::memcpy(&sin_base[i], &r.sin, sizeof r.sin);
    std::memcpy(&cos_base[i], &r.cos, sizeof r.cos);
  }
  struct isa {
    const char* name;
    void (*sincos)(const double*, double*, double*, std::size_t);
  };
  const isa isas[] = {
#define WAVROT_INSTRUCTION_SET(name, width, runs) {#name, wavrot_test::name::sincos_of_phases},
#include "test_phase_sincos_instruction_sets.inc"
#undef WAVROT_INSTRUCTION_SET
  };
  // A set is compared where the tool runs the kernel of the same set, which
  // is built with the same flags: at least the narrowest, on every processor.
  const auto tool_runs = [](const char* name) { return supported_kernel(name) != nullptr; };
  int run = 0;
  for (const isa& set : isas) {
    if (!tool_runs(set.name)) continue;
    ++run;
    set.sincos(phases.data(), sin_isa.data(), cos_isa.data(), n);
    for (std::size_t i = 0; i < n; ++i) {
      ASSERT_EQ(bits(sin_isa[i]), bits(sin_base[i])) << set.name << " sin of " << std::hexfloat << phases[i];
      ASSERT_EQ(bits(cos_isa[i]), bits(cos_base[i])) << set.name << " cos of " << std::hexfloat << phases[i];
    }
  }
  EXPECT_GT(run, 0) << "the narrowest set runs on every processor of its kind";
}

TEST(PhaseSincos, SpecialPhases) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct special {
    double phase;
    double sin, cos; // NaN: any NaN
    bool sin_in_doubt, cos_in_doubt;
  };
  const special cases[] = {
      {0.0, 0.0, 1.0, false, false},
      {-0.0, -0.0, 1.0, false, false},
      {0x1p-1074, 0x1p-1074, 1.0, true, false},   // sin below the singles: in doubt
      {-0x1p-1022, -0x1p-1022, 1.0, true, false},
      {0x1.fffffffffffffp-127, 0x1.fffffffffffffp-127, 1.0, true, false},
      {inf, nan, nan, true, true},
      {-inf, nan, nan, true, true},
      {nan, nan, nan, true, true},
  };
  for (const special& c : cases) {
    const sin_cos<vd2> r = sincos_of_phase<vd2>(vd2{c.phase, c.phase});
    if (std::isnan(c.sin)) {
      EXPECT_TRUE(std::isnan(r.sin[0]) && std::isnan(r.cos[0])) << c.phase;
    } else {
      EXPECT_EQ(bits(r.sin[0]), bits(c.sin)) << std::hexfloat << c.phase;
      EXPECT_EQ(bits(r.cos[0]), bits(c.cos)) << std::hexfloat << c.phase;
    }
    EXPECT_EQ(in_doubt(r.sin[0]), c.sin_in_doubt) << std::hexfloat << c.phase;
    EXPECT_EQ(in_doubt(r.cos[0]), c.cos_in_doubt) << std::hexfloat << c.phase;
  }
}

// sin is odd and cos even, to the bit, on both paths.
TEST(PhaseSincos, SymmetricInThePhase) {
  for (double x : random_phases(1 << 14, 3)) {
    const sin_cos<vd2> r = sincos_of_phase<vd2>(vd2{x, -x});
    EXPECT_EQ(bits(r.sin[0]), bits(-r.sin[1])) << std::hexfloat << x;
    EXPECT_EQ(bits(r.cos[0]), bits(r.cos[1])) << std::hexfloat << x;
  }
}

// ---- The doubt test ----

// A double of the binade [1, 2) (or another) with the 29 bits that rounding
// to single drops set to `dropped`.
double with_dropped_bits(double base, std::int64_t dropped) {
  return double_of((bits(base) & ~dropped_bits) + static_cast<std::uint64_t>(dropped));
}

TEST(PhaseSincosDoubtTest, WindowAroundTheHalfwayPoint) {
  const std::int64_t half = std::int64_t{1} << 28;
  const std::int64_t b = static_cast<std::int64_t>(trig_error_ulps);
  struct window_case {
    std::int64_t offset; // from the halfway point, in ulps of the double
    bool in_doubt;
  };
  const window_case cases[] = {
      {0, true},       {b, true},        {-b, true},  {b + 1, false},
      {-(b + 1), false}, {1, true},       {-1, true},  {half - 1, false}, // just below the next single
      {-half, false},  // the single itself
  };
  for (double base : {1.0, -1.0, 0x1.8p-1, 0x1p-126, -0x1.fp-60, 0x1.234p+0}) {
    for (const window_case& c : cases) {
      const double d = with_dropped_bits(base, half + c.offset);
      EXPECT_EQ(in_doubt(d), c.in_doubt) << "offset " << c.offset << " in the binade of " << std::hexfloat << base;
      // The vector form says the same, in every lane.
      const vu2 v = sincos_in_doubt<vu2>(vu2{bits(d), bits(-d)});
      EXPECT_EQ(v[0] != 0, c.in_doubt);
      EXPECT_EQ(v[1] != 0, c.in_doubt);
    }
  }
}

TEST(PhaseSincosDoubtTest, ExponentEdges) {
  const double inf = std::numeric_limits<double>::infinity();
  struct edge {
    double value;
    bool in_doubt;
  };
  const edge cases[] = {
      {1.0, false},
      {0x1.fffffffffffffp-1, false},            // just below a power of two
      {0.5, false},
      {0x1p-126, false},                        // the smallest normal single
      {-0x1p-126, false},
      {0x1.fffffffffffffp-127, true},           // just below it: subnormal singles
      {0x1p-127, true},
      {0x1p-1074, true},
      {0.0, false},                             // only a zero phase gives it, exactly
      {-0.0, false},
      {inf, true},
      {-inf, true},
      {std::numeric_limits<double>::quiet_NaN(), true},
      {0x1.000001p0, true},                     // halfway between 1 and the next single
      {0x1.ffffffp-1, true},                    // halfway below 1
      {0x1.000001p-126, true},                  // halfway above the smallest normal single
  };
  for (const edge& c : cases) EXPECT_EQ(in_doubt(c.value), c.in_doubt) << std::hexfloat << c.value;
}

// ---- The worst sincos ----

TEST(PhaseSincosWorstCase, PushesByTheBoundTowardTheHalfwayPoint) {
  // Extended values around the halfway point above 1 + 2^-23, offsets in
  // units of ulp(1) = 2^-52.
  const long double halfway = 1.0L + 0x1p-23L + 0x1p-24L;
  const long double unit = 0x1p-52L;
  for (long double offset : {-3.5L, -2.25L, -2.0L, -1.0L, -0.5L, 0.0L, 0.25L, 1.0L, 2.0L, 2.5L, 7.0L, 1000.0L}) {
    const long double e = halfway + offset * unit;
    const double d = wavrot_test::push_toward_halfway(e);
    EXPECT_LE(std::fabs(static_cast<long double>(d) - e), trig_error_ulps * unit) << static_cast<double>(offset);
    EXPECT_GT(std::fabs(static_cast<long double>(d) - e), (trig_error_ulps - 1) * unit) << static_cast<double>(offset);
    // Toward the halfway point (and across it when it is that close).
    EXPECT_GE((static_cast<long double>(d) - e) * (halfway - e + 0x1p-80L), 0.0L) << static_cast<double>(offset);
    if (!in_doubt(d)) {
      EXPECT_EQ(static_cast<float>(d), static_cast<float>(e)) << static_cast<double>(offset);
    }
  }
}

// A kernel given the worst sincos stays exact if it trusts only the lanes the
// doubt test passes: checked here directly on sin and cos of phases.
TEST(PhaseSincosWorstCase, DoubtTestKeepsEveryPushedResultHonest) {
  const std::vector<double> phases = random_phases(1 << 16, 5);
  std::uint64_t doubted = 0;
  for (std::size_t i = 0; i < phases.size(); i += 4) {
    vd4 p;
    std::memcpy(&p, &phases[i], sizeof p);
    const sin_cos<vd4> r = wavrot_test::worst_sincos<vd4>{}(p);
    for (int l = 0; l < 4; ++l) {
      const sin_cos<extended> reference = sincos_extended(p[l]);
      for (const auto& [d, e] : {std::pair{r.sin[l], wavrot_test::long_double_of(reference.sin)},
                                 std::pair{r.cos[l], wavrot_test::long_double_of(reference.cos)}}) {
        if (in_doubt(d)) {
          ++doubted;
          continue;
        }
        EXPECT_EQ(static_cast<float>(d), static_cast<float>(e)) << std::hexfloat << p[l];
      }
    }
  }
  EXPECT_GT(doubted, 0u); // the tiny and the non-finite phases at least
}

} // namespace
} // namespace wavrot::simd
