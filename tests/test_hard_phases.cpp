// The hard-phase enumerator against brute force and the known closest
// phases, then the reference's sine and cosine against the true values from
// MPFR on every hard phase of the double range and on random phases over all
// binades: correctly rounded to extended, beside the C library's cosl and
// sinl, which the old model took, and our vector sincos.
#include "extended_value.hpp"
#include "hard_phases.hpp"
#include "rotation/reference/accurate_sincos.hpp"
#include "rotation/reference/extended_sincos.hpp"
#include "rotation/vector/phase_sincos.hpp"
#include "x87_model.hpp"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <mutex>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace wavrot_test;

constexpr double inf = std::numeric_limits<double>::infinity();

// An MPFR number that frees itself.
class big {
 public:
  explicit big(mpfr_prec_t precision) { mpfr_init2(value_, precision); }
  ~big() { mpfr_clear(value_); }
  big(const big&) = delete;
  big& operator=(const big&) = delete;
  operator mpfr_ptr() { return value_; }

 private:
  mpfr_t value_;
};

// pi/2 to 1400 bits: k·pi/2 is then good to 2^-300 for every double.
mpfr_ptr half_pi() {
  thread_local big value(1400);
  thread_local bool ready = false;
  if (!ready) {
    mpfr_const_pi(value, MPFR_RNDN);
    mpfr_div_2ui(value, value, 1, MPFR_RNDN);
    ready = true;
  }
  return value;
}

// x - k·pi/2 for the nearest integer k, and k mod 4, by MPFR.
hard_phase reduce_with_mpfr(double x) {
  big exact(53), remainder(128);
  mpfr_set_d(exact, x, MPFR_RNDN);
  long quotient = 0;
  mpfr_remquo(remainder, &quotient, exact, half_pi(), MPFR_RNDN);
  return {x, mpfr_get_d(remainder, MPFR_RNDN), static_cast<int>(((quotient % 4) + 4) % 4)};
}

std::string binary_log(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "2^%.2f", std::log2(std::fabs(v)));
  return text;
}

// The enumerator's list against one made another way: the same doubles in
// the same order, the same quadrant, the same offset to double rounding.
void expect_same_phases(const std::vector<hard_phase>& expected, const std::vector<hard_phase>& actual,
                        const std::string& where) {
  ASSERT_EQ(actual.size(), expected.size()) << where;
  for (std::size_t i = 0; i < actual.size(); ++i) {
    ASSERT_EQ(actual[i].x, expected[i].x) << where << ", phase " << i;
    EXPECT_EQ(actual[i].quadrant, expected[i].quadrant) << where << " at " << actual[i].x;
    EXPECT_NEAR(actual[i].offset, expected[i].offset, std::fabs(expected[i].offset) * 0x1p-50)
        << where << " at " << actual[i].x;
  }
}

std::vector<hard_phase> enumerated(double lo, double hi, double delta) {
  std::vector<hard_phase> phases;
  for_each_hard_phase(lo, hi, delta, [&phases](const hard_phase& p) { phases.push_back(p); });
  return phases;
}

// ---- the orbit search against a step-by-step walk ----

struct orbit_case {
  const char* name;
  std::function<uint128(std::mt19937_64&)> step, width;
  std::uint64_t limit;
};

uint128 any_bits(std::mt19937_64& random) { return (uint128{random()} << 64) | random(); }

const uint128 turn_over_7 = ~uint128{0} / 7; // a rotation near 1/7 of a turn: long runs of small gaps

const orbit_case orbit_cases[] = {
    {"any step, any target", [](std::mt19937_64& r) { return any_bits(r) >> (r() % 128); },
     [](std::mt19937_64& r) { return (any_bits(r) >> 1) >> (r() % 100); }, 3000},
    {"steps just short of a whole turn", [](std::mt19937_64& r) { return -(any_bits(r) >> (r() % 128)); },
     [](std::mt19937_64& r) { return (any_bits(r) >> 1) >> (r() % 100); }, 3000},
    {"steps shorter than the target", [](std::mt19937_64& r) { return any_bits(r) >> (40 + r() % 60); },
     [](std::mt19937_64& r) { return any_bits(r) >> (20 + r() % 20); }, 1 << 20},
    {"near a seventh of a turn", [](std::mt19937_64& r) { return 3 * turn_over_7 + (any_bits(r) >> (30 + r() % 60)); },
     [](std::mt19937_64& r) { return any_bits(r) >> (8 + r() % 20); }, 1 << 20},
    {"first hit millions of steps away", [](std::mt19937_64& r) { return any_bits(r); },
     [](std::mt19937_64& r) { return any_bits(r) >> (21 + r() % 3); }, 1 << 26},
    {"a power of two step: a short cycle", [](std::mt19937_64& r) { return uint128{1} << (100 + r() % 28); },
     [](std::mt19937_64& r) { return any_bits(r) >> (1 + r() % 40); }, 3000},
};

TEST(OrbitSearch, FindsTheFirstHitOfAStepByStepWalk) {
  std::mt19937_64 random(11);
  for (const orbit_case& c : orbit_cases) {
    const int trials = c.limit > 1000000 ? 60 : 3000;
    for (int i = 0; i < trials; ++i) {
      const uint128 step = c.step(random), width = std::max(c.width(random), uint128{1}), start = any_bits(random);
      const std::uint64_t limit = 1 + random() % c.limit;
      std::uint64_t walked = limit;
      uint128 point = start;
      for (std::uint64_t t = 0; t < limit; ++t, point += step) {
        if (point < width) {
          walked = t;
          break;
        }
      }
      ASSERT_EQ(first_orbit_hit(start, step, width, limit), walked)
          << c.name << ": step " << static_cast<double>(step) << ", width " << static_cast<double>(width);
    }
  }
  EXPECT_EQ(first_orbit_hit(5, 1, 2, 0), 0u); // an empty range finds nothing, at its end
}

// ---- the enumerator against brute force ----

// Every double of binade [2^e, 2^(e+1)) within delta of k·pi/2, by scanning
// the doubles around each multiple there, with MPFR.
std::vector<hard_phase> scan_around_multiples(int e, double delta) {
  std::vector<hard_phase> phases;
  big multiple(256), edge(256), offset(256), limit(53);
  mpfr_set_d(limit, delta, MPFR_RNDN);
  const double bottom = std::ldexp(1.0, e), top = std::ldexp(1.0, e + 1);
  for (unsigned long k = 1;; ++k) {
    mpfr_mul_ui(multiple, half_pi(), k, MPFR_RNDN);
    mpfr_sub_d(edge, multiple, delta, MPFR_RNDN);
    if (mpfr_cmp_d(edge, top) >= 0) break;
    mpfr_add_d(edge, multiple, delta, MPFR_RNDN);
    if (mpfr_cmp_d(edge, bottom) < 0) continue;
    // Significands from just below multiple - delta to just above multiple + delta.
    mpfr_sub_d(edge, multiple, delta, MPFR_RNDN);
    mpfr_mul_2si(edge, edge, 52 - e, MPFR_RNDN);
    const double first = std::floor(mpfr_get_d(edge, MPFR_RNDD)) - 1;
    mpfr_add_d(edge, multiple, delta, MPFR_RNDN);
    mpfr_mul_2si(edge, edge, 52 - e, MPFR_RNDN);
    const double last = std::ceil(mpfr_get_d(edge, MPFR_RNDU)) + 1;
    for (double m = first; m <= last; ++m) {
      const double x = std::ldexp(m, e - 52);
      if (x < bottom || x >= top) continue;
      mpfr_d_sub(offset, x, multiple, MPFR_RNDN);
      if (mpfr_cmpabs(offset, limit) < 0) {
        phases.push_back({x, mpfr_get_d(offset, MPFR_RNDN), static_cast<int>(k % 4)});
      }
    }
  }
  return phases;
}

TEST(HardPhaseList, SmallBinadesMatchAScanAroundEveryMultiple) {
  // From pi/2 alone in [1, 2) to 2600 multiples in [2^12, 2^13), with delta
  // from many significands per multiple down to less than one.
  for (int e = 0; e <= 12; ++e) {
    for (double delta : {0x1p-40, 0x1p-44}) {
      const double bottom = std::ldexp(1.0, e);
      expect_same_phases(scan_around_multiples(e, delta), enumerated(bottom, 2 * bottom, delta),
                         "binade 2^" + std::to_string(e) + ", delta " + binary_log(delta));
    }
  }
}

struct window_case {
  const char* name;
  double lo;
  int doubles; // the window's length; it runs into the next binade when it must
};

const window_case window_cases[] = {
    {"2^40", 0x1.3p40, 1 << 15},
    {"just below the library's limit", 0x1.ffffffp44, 1 << 15},
    {"across 2^45", 0x1p45 - 0x1p-8 * (1 << 14), 1 << 15},
    {"2^52, ulp 1", 0x1.8p52, 1 << 15},
    {"2^53, ulp 2", 0x1.0000abcdp53, 1 << 15},
    {"across 2^60", 0x1p60 - 128.0 * (1 << 14), 1 << 15},
    {"2^100", 0x1.123456789p100, 1 << 15},
    {"2^500", 0x1.fedcba987p500, 1 << 15},
    {"the closest phase of all, 2^849", 0x1.6ac5b262c61ffp+849, 1 << 15},
    {"2^1000", 0x1.5p1000, 1 << 15},
    {"the top of the range", 0x1.fffffffff8000p+1023, 1 << 15},
};

TEST(HardPhaseList, WindowsOfLargeBinadesMatchEveryDoubleReduced) {
  // A wide target, so that each window holds hundreds of hard phases.
  const double delta = 0x1p-6;
  for (const window_case& w : window_cases) {
    std::vector<hard_phase> expected;
    double x = w.lo;
    for (int i = 0; i < w.doubles && std::isfinite(x); ++i, x = std::nextafter(x, inf)) {
      const hard_phase reduced = reduce_with_mpfr(x);
      if (std::fabs(reduced.offset) < delta) expected.push_back(reduced);
    }
    EXPECT_GT(expected.size(), 100u) << w.name;
    expect_same_phases(expected, enumerated(w.lo, x, delta), w.name);
  }
}

TEST(HardPhaseList, ClosestPhasesAreTheKnownOnes) {
  auto closest = [](double lo, double hi) {
    hard_phase best{0, inf, 0};
    for_each_hard_phase(lo, hi, 0x1p-56, [&best](const hard_phase& p) {
      if (std::fabs(p.offset) < std::fabs(best.offset)) best = p;
    });
    return best;
  };
  struct known {
    const char* range;
    double lo, hi;
    double x, log2_distance;
  };
  const known cases[] = {
      {"below 2^46", 0.5, 0x1p46, 0x1.6c6cbc45dc8dep+5, -60.49},
      {"all doubles", 0.5, inf, std::ldexp(6381956970095103.0, 797), -60.89},
  };
  for (const known& c : cases) {
    const hard_phase best = closest(c.lo, c.hi);
    const hard_phase reduced = reduce_with_mpfr(best.x);
    std::printf("closest double to a multiple of pi/2, %s: %a, %s away (MPFR: %s)\n", c.range, best.x,
                binary_log(best.offset).c_str(), binary_log(reduced.offset).c_str());
    EXPECT_EQ(best.x, c.x) << c.range;
    EXPECT_NEAR(std::log2(std::fabs(best.offset)), c.log2_distance, 0.01) << c.range;
    EXPECT_NEAR(best.offset, reduced.offset, std::fabs(reduced.offset) * 0x1p-50) << c.range;
  }
}

// ---- The reference's sine and cosine against the true values ----

// A largest value seen and where.
struct largest {
  double value = 0, x = 0;
  void merge(double v, double at) {
    if (!(v <= value)) { // a NaN counts as the largest
      value = v;
      x = at;
    }
  }
};

// What the checks saw on a range of phases.
struct error_record {
  std::uint64_t phases = 0;
  largest accurate_error;          // our double-double evaluation, relative to the true value
  std::uint64_t misrounded = 0;    // results of sincos_extended off the true value rounded to extended
  double misrounded_x = 0;
  std::uint64_t rounding_in_doubt = 0; // results our rounding test left to MPFR
  std::uint64_t truth_undecided = 0; // true values too close to a rounding boundary for 150 bits: MPFR's sincos decided
  std::uint64_t asymmetric = 0;    // phases whose negation is not answered by symmetry
  double closest = inf, closest_x = 0;
  // Our vector sincos on the same phases: its largest distance from the
  // reference's extended value in units of its own last place, and the
  // results the doubt test passed whose single differs from the reference's.
  largest sincos_ulps;
  std::uint64_t sincos_doubted = 0, sincos_wrong = 0;
  // The C library's cosl and sinl (x86-64): results not correctly rounded,
  // and phases where the single the old model rounded from them differs.
  std::uint64_t library_misrounded = 0;
  std::vector<double> library_single_differs;

  void merge(const error_record& other) {
    phases += other.phases;
    accurate_error.merge(other.accurate_error.value, other.accurate_error.x);
    if (other.misrounded != 0) misrounded_x = other.misrounded_x;
    misrounded += other.misrounded;
    rounding_in_doubt += other.rounding_in_doubt;
    truth_undecided += other.truth_undecided;
    asymmetric += other.asymmetric;
    if (other.closest < closest) {
      closest = other.closest;
      closest_x = other.closest_x;
    }
    sincos_ulps.merge(other.sincos_ulps.value, other.sincos_ulps.x);
    sincos_doubted += other.sincos_doubted;
    sincos_wrong += other.sincos_wrong;
    library_misrounded += other.library_misrounded;
    library_single_differs.insert(library_single_differs.end(), other.library_single_differs.begin(),
                                  other.library_single_differs.end());
  }
};

bool same(wavrot::reference::extended a, wavrot::reference::extended b) { return a == b; }
wavrot::reference::extended negated(wavrot::reference::extended a) {
  a.sign_exponent ^= 0x8000;
  return a;
}

// The true sine and cosine come from MPFR by way of r = x - n·pi/2: with
// pi/2 to 1400 bits and r kept to 200 bits, sin r and cos r to 160 bits are
// within 2^-158 of the truth, relative to it.
class reference_checker {
 public:
  void check(double x, error_record& record) {
    true_values(x);
    const auto ours = wavrot::reference::sincos_extended(x);
    ++record.phases;
    check_rounding(ours.sin, sine_, x, true, record);
    check_rounding(ours.cos, cosine_, x, false, record);
    if (std::fabs(x) >= 0x1p-32) {
      const auto accurate = wavrot::reference::accurate_sincos(x);
      record.accurate_error.merge(relative_error(accurate.sin, sine_), x);
      record.accurate_error.merge(relative_error(accurate.cos, cosine_), x);
      record.rounding_in_doubt += !wavrot::reference::certain_rounding(accurate.sin.hi, accurate.sin.lo).has_value() +
                                  !wavrot::reference::certain_rounding(accurate.cos.hi, accurate.cos.lo).has_value();
    }
    // The tool meets negative phases too.
    const auto mirrored = wavrot::reference::sincos_extended(-x);
    if (!same(mirrored.sin, negated(ours.sin)) || !same(mirrored.cos, ours.cos)) ++record.asymmetric;

    typedef double both_signs __attribute__((vector_size(16)));
    const auto vector = wavrot::simd::sincos_of_phase<both_signs>(both_signs{x, -x});
    for (int l = 0; l < 2; ++l) {
      check_vector(vector.sin[l], l == 0 ? ours.sin : negated(ours.sin), x, record);
      check_vector(vector.cos[l], ours.cos, x, record);
    }
#ifdef WAVROT_HAS_X87_MODEL
    const long double library_sin = x87_model::sine(x), library_cos = x87_model::cosine(x);
    const long double sin_value = long_double_of(ours.sin), cos_value = long_double_of(ours.cos);
    record.library_misrounded += (library_sin != sin_value) + (library_cos != cos_value);
    if (static_cast<float>(library_sin) != static_cast<float>(sin_value) ||
        static_cast<float>(library_cos) != static_cast<float>(cos_value)) {
      record.library_single_differs.push_back(x);
    }
#endif
  }

 private:
  void true_values(double x) {
    mpfr_set_d(x_, x, MPFR_RNDN);
    long quarter_turns = 0;
    mpfr_remquo(reduced_, &quarter_turns, x_, half_pi(), MPFR_RNDN);
    mpfr_sin_cos(sine_, cosine_, reduced_, MPFR_RNDN);
    // sin(r + n·pi/2) and cos(r + n·pi/2) by the quadrant n mod 4.
    const long quadrant = ((quarter_turns % 4) + 4) % 4;
    if (quadrant % 2 == 1) mpfr_swap(sine_, cosine_);
    if (quadrant == 1 || quadrant == 2) mpfr_neg(cosine_, cosine_, MPFR_RNDN);
    if (quadrant == 2 || quadrant == 3) mpfr_neg(sine_, sine_, MPFR_RNDN);
  }

  // ours against the truth rounded to 64 bits, or against MPFR's own
  // correctly rounded sincos where 150 bits cannot tell the rounding.
  void check_rounding(wavrot::reference::extended ours, mpfr_ptr truth, double x, bool is_sine, error_record& record) {
    bool correct;
    if (mpfr_can_round(truth, 150, MPFR_RNDN, MPFR_RNDN, 64)) {
      mpfr_set(rounded_, truth, MPFR_RNDN);
      wavrot_test::set_mpfr(value_, ours);
      correct = mpfr_equal_p(rounded_, value_) != 0;
    } else {
      ++record.truth_undecided;
      const auto exact = wavrot::reference::sincos_extended_by_mpfr(x);
      correct = same(ours, is_sine ? exact.sin : exact.cos);
    }
    if (!correct) {
      ++record.misrounded;
      record.misrounded_x = x;
    }
  }

  double relative_error(wavrot::reference::dd v, mpfr_ptr truth) {
    mpfr_sub_d(difference_, truth, v.hi, MPFR_RNDN);
    mpfr_sub_d(difference_, difference_, v.lo, MPFR_RNDN);
    mpfr_div(difference_, difference_, truth, MPFR_RNDN);
    return std::fabs(mpfr_get_d(difference_, MPFR_RNDU));
  }

  static void check_vector(double d, wavrot::reference::extended reference, double x, error_record& record) {
    const long double extended = long_double_of(reference);
    const bool doubted = wavrot::simd::sincos_in_doubt<std::uint64_t>(std::bit_cast<std::uint64_t>(d)) != 0;
    record.sincos_doubted += doubted;
    if (!doubted && static_cast<float>(d) != static_cast<float>(extended)) ++record.sincos_wrong;
    if (d == 0 || !std::isfinite(d)) return;
    record.sincos_ulps.merge(static_cast<double>(std::fabs(d - extended) / std::ldexp(1.0L, std::ilogb(d) - 52)), x);
  }

  big x_{53}, reduced_{200}, sine_{160}, cosine_{160}, rounded_{64}, value_{64}, difference_{256};
};

// Runs task(i) for i in [0, count) on every core (MPFR keeps its caches per
// thread when built thread-safe; else on one). Each worker frees its caches.
void run_in_parallel(std::size_t count, const std::function<void(std::size_t)>& task) {
  const unsigned workers = mpfr_buildopt_tls_p() ? std::clamp(std::thread::hardware_concurrency(), 1u, 8u) : 1u;
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> threads;
  for (unsigned w = 0; w < workers; ++w) {
    threads.emplace_back([&] {
      for (std::size_t i; (i = next++) < count;) task(i);
      mpfr_free_cache2(MPFR_FREE_LOCAL_CACHE);
    });
  }
  for (auto& t : threads) t.join();
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void expect_correctly_rounded(error_record& r, const std::string& what) {
  std::printf("  our evaluation: largest error 2^%.2f at %a (bound 2^%.0f), %llu results left to MPFR by the "
              "rounding test; sincos_extended: %llu misrounded (%llu checked against MPFR's own sincos)\n",
              std::log2(r.accurate_error.value), r.accurate_error.x,
              std::log2(wavrot::reference::bound::accurate_sincos_error), static_cast<unsigned long long>(r.rounding_in_doubt),
              static_cast<unsigned long long>(r.misrounded), static_cast<unsigned long long>(r.truth_undecided));
  EXPECT_LE(r.accurate_error.value, wavrot::reference::bound::accurate_sincos_error) << what << ": at " << r.accurate_error.x;
  EXPECT_EQ(r.misrounded, 0u) << what << ": at " << r.misrounded_x;
  EXPECT_EQ(r.asymmetric, 0u) << what;
  std::printf("  our vector sincos: largest distance %.3f ulp at %a; %llu results in doubt, %llu wrong\n",
              r.sincos_ulps.value, r.sincos_ulps.x, static_cast<unsigned long long>(r.sincos_doubted),
              static_cast<unsigned long long>(r.sincos_wrong));
  EXPECT_LE(r.sincos_ulps.value, static_cast<double>(wavrot::simd::trig_error_ulps)) << what << ": at " << r.sincos_ulps.x;
  EXPECT_EQ(r.sincos_wrong, 0u) << what;
#ifdef WAVROT_HAS_X87_MODEL
  // The library's results are not correctly rounded everywhere; where that
  // changes a single, the old model's output differs. Each such phase is shown.
  std::sort(r.library_single_differs.begin(), r.library_single_differs.end());
  std::printf("  the C library's cosl and sinl: %llu of %llu results not correctly rounded, %zu phases with a "
              "different single\n",
              static_cast<unsigned long long>(r.library_misrounded), static_cast<unsigned long long>(2 * r.phases),
              r.library_single_differs.size());
  for (double x : r.library_single_differs) {
    const auto ours = wavrot::reference::sincos_extended(x);
    std::printf("    at %a: sinl %La, cosl %La; correctly rounded %La, %La\n", x, x87_model::sine(x),
                x87_model::cosine(x), long_double_of(ours.sin), long_double_of(ours.cos));
  }
#endif
}

struct phase_range {
  const char* id;
  const char* name;
  double lo, hi, delta;
};

// Test names and their ctest labels show the range's id, not its bytes.
void PrintTo(const phase_range& r, std::ostream* out) { *out << r.id; }

// The library's range, where the vector sine and cosine serve, with a wide
// target; beyond it, every binade with a narrower one.
const phase_range phase_ranges[] = {
    {"to_2p45", "[1/2, 2^45)", 0.5, 0x1p45, 0x1p-34},
    {"from_2p45", "[2^45, 2^1024)", 0x1p45, inf, 0x1p-39},
};

class HardPhaseSweep : public ::testing::TestWithParam<phase_range> {};

TEST_P(HardPhaseSweep, ExtendedSineAndCosineAreCorrectlyRounded) {
  const phase_range range = GetParam();
  const double delta = delta_for_at_most(range.lo, range.hi, range.delta, hard_phase_limit(inf));

  auto start = std::chrono::steady_clock::now();
  std::uint64_t listed = 0;
  enumerate_hard_phases(range.lo, range.hi, delta, [&listed](std::span<const hard_phase> run) { listed += run.size(); });
  const double listing_seconds = seconds_since(start);

  // Pieces of an eighth of a binade, for the workers to share.
  std::vector<std::pair<double, double>> pieces;
  for (int e = std::max(0, std::ilogb(range.lo)); e < std::numeric_limits<double>::max_exponent; ++e) {
    for (int i = 0; i < 8; ++i) {
      const double from = std::max(range.lo, std::ldexp(1 + i / 8.0, e));
      const double to = std::min(range.hi, std::ldexp(1 + (i + 1) / 8.0, e));
      if (from < to) pieces.emplace_back(from, to);
    }
  }

  start = std::chrono::steady_clock::now();
  error_record total;
  std::mutex merging;
  run_in_parallel(pieces.size(), [&](std::size_t i) {
    reference_checker checker;
    error_record record;
    for_each_hard_phase(pieces[i].first, pieces[i].second, delta, [&](const hard_phase& p) {
      checker.check(p.x, record);
      if (std::fabs(p.offset) < record.closest) {
        record.closest = std::fabs(p.offset);
        record.closest_x = p.x;
      }
    });
    const std::lock_guard<std::mutex> lock(merging);
    total.merge(record);
  });

  std::printf("hard phases in %s within %s of a multiple of pi/2: %llu, listed in %.2f s, checked against MPFR "
              "in %.2f s; closest %s at %a\n",
              range.name, binary_log(delta).c_str(), static_cast<unsigned long long>(total.phases), listing_seconds,
              seconds_since(start), binary_log(total.closest).c_str(), total.closest_x);
  EXPECT_EQ(total.phases, listed);
  EXPECT_GT(static_cast<double>(listed), 0.95 * expected_hard_phase_count(range.lo, range.hi, delta));
  expect_correctly_rounded(total, range.name);
}

INSTANTIATE_TEST_SUITE_P(Ranges, HardPhaseSweep, ::testing::ValuesIn(phase_ranges), [](const auto& info) {
  return std::string(info.param.id);
});

struct random_range {
  const char* id;
  const char* name;
  int lowest_exponent, highest_exponent;
  double count;
};

void PrintTo(const random_range& r, std::ostream* out) { *out << r.id; }

const random_range random_ranges[] = {
    {"every_binade", "random phases of every binade", -1022, 1023, 3'000'000},
    {"below_2p45", "random phases below 2^45", -30, 44, 2'000'000},
};

class RandomPhaseSweep : public ::testing::TestWithParam<random_range> {};

TEST_P(RandomPhaseSweep, ExtendedSineAndCosineAreCorrectlyRounded) {
  // Either sign, a uniform exponent, uniform significand bits.
  const random_range range = GetParam();
  const auto count = static_cast<std::uint64_t>(std::min(range.count, hard_phase_limit(range.count)));
  const auto exponents = static_cast<std::uint64_t>(range.highest_exponent - range.lowest_exponent + 1);
  constexpr std::uint64_t shards = 64;
  const auto start = std::chrono::steady_clock::now();
  error_record total;
  std::mutex merging;
  run_in_parallel(shards, [&](std::size_t shard) {
    std::mt19937_64 random(500 + shard);
    reference_checker checker;
    error_record record;
    for (std::uint64_t i = shard; i < count; i += shards) {
      const double significand = 1 + static_cast<double>(random() >> 12) * 0x1p-52;
      const int exponent = range.lowest_exponent + static_cast<int>(random() % exponents);
      checker.check(std::ldexp(random() % 2 ? significand : -significand, exponent), record);
    }
    const std::lock_guard<std::mutex> lock(merging);
    total.merge(record);
  });
  std::printf("%s: %llu, checked against MPFR in %.2f s\n", range.name, static_cast<unsigned long long>(total.phases),
              seconds_since(start));
  EXPECT_EQ(total.phases, count);
  expect_correctly_rounded(total, range.name);
}

INSTANTIATE_TEST_SUITE_P(Ranges, RandomPhaseSweep, ::testing::ValuesIn(random_ranges), [](const auto& info) {
  return std::string(info.param.id);
});

} // namespace
