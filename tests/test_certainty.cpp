// The cheap tests of the kernels (vector/phase_sincos.hpp's own is tested
// with it) of whether rounding a lane to single is certain, at the edges of
// their margins: each margin's own value must be in doubt and one
// unit beyond it certain, so that loosening or tightening a margin by one
// step fails here.
#include "rotation/vector/run_kernel.hpp"
#include "rotation/vector/any_samples.hpp"
#include "bits.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

using namespace wavrot::simd;
using wavrot_test::bits;
using vu = lanes<2>::vi;
using vd = lanes<2>::vd;

constexpr std::uint64_t halfway_bits = std::uint64_t{1} << 28;

// A double with biased exponent e and these low significand bits.
std::uint64_t with_exponent(std::uint64_t e, std::uint64_t low) { return (e << 52) | low; }

struct doubt_case {
  const char* what;
  std::uint64_t value_bits;
  bool in_doubt;
};

template <typename Predicate>
void expect_doubt(const doubt_case& c, Predicate predicate) {
  const vu lanes_bits = {c.value_bits, c.value_bits ^ 0x8000000000000000}; // both signs
  const vu doubt = predicate(lanes_bits);
  EXPECT_EQ(doubt[0] != 0, c.in_doubt) << c.what << std::hex << " (bits " << c.value_bits << ")";
  EXPECT_EQ(doubt[1] != 0, c.in_doubt) << c.what << ", negative";
}

// The recurrence's window at halfway points between singles of several
// binades, offsets in units of the proven bound: up to 0.99 of it in doubt
// (a window narrower than the bound would pass them), 1.01 and beyond
// certain (a window 1% wider would doubt them) and then the single on their
// side; values near zero, where the window spans many singles, always in
// doubt.
TEST(Certainty, RecurrenceWindowIsTheDerivedBound) {
  const double bound = recurrence_error_bound;
  struct window_case {
    double halfway; // a point halfway between two singles
    double bounds;  // the offset from it, in units of the bound
    bool in_doubt;
  };
  std::vector<window_case> cases;
  for (double halfway : {1.0 - 0x1p-25, 0.75 + 0x1p-25, -(0.5 + 0x1p-25), 0x1.8p-10 + 0x1p-34, -(0x1p-15 + 0x1p-39)}) {
    for (double bounds : {0.0, 0.5, -0.5, 0.99, -0.99}) cases.push_back({halfway, bounds, true});
    for (double bounds : {1.01, -1.01, 3.0, -3.0}) cases.push_back({halfway, bounds, false});
  }
  for (const window_case& c : cases) {
    const double z = c.halfway + c.bounds * bound;
    const auto r = recurrence_single<vu>(vd{z, z});
    EXPECT_EQ(r.doubt[0] != 0, c.in_doubt) << std::hexfloat << "halfway " << c.halfway << ", offset " << c.bounds;
    if (c.in_doubt) continue;
    EXPECT_EQ(r.single[0], static_cast<double>(static_cast<float>(z))) << std::hexfloat << z;
  }
  for (double z : {0.0, -0.0, 1e-30, -0x1p-20, 0x1p-25}) {
    const auto r = recurrence_single<vu>(vd{z, z});
    EXPECT_NE(r.doubt[0], 0) << std::hexfloat << z;
  }
}

// What the products' test takes from the window: no value below 2^-18 (a
// unit below smallest_turn_unit) passes it, anywhere in the binade below,
// while values from 2^-18 up can; and a value that passes comes with the
// single nearest it.
TEST(Certainty, RecurrenceWindowPassesNoTurnWithASmallerUnit) {
  ASSERT_EQ(smallest_turn_unit, 0x1p-18 * 0x1p-23);
  std::mt19937_64 random(16);
  int passed_above = 0;
  for (int i = 0; i < 100'000; ++i) {
    const double offset = std::ldexp(static_cast<double>(random() >> 11), -53); // [0, 1)
    const double below = 0x1p-19 * (1 + offset);
    const double above = 0x1p-18 * (1 + offset);
    const auto doubt = recurrence_single<vu>(vd{below, -below}).doubt;
    EXPECT_TRUE(doubt[0] != 0 && doubt[1] != 0) << std::hexfloat << below;
    passed_above += recurrence_single<vu>(vd{above, above}).doubt[0] == 0;
    const double z = std::ldexp(1 + offset, -static_cast<int>(random() % 19)) * (i % 2 ? 1 : -1); // 2^-18 .. 2
    const auto r = recurrence_single<vu>(vd{z, z});
    if (r.doubt[0] == 0) {
      EXPECT_EQ(r.single[0], static_cast<double>(static_cast<float>(z))) << std::hexfloat << z;
    }
  }
  EXPECT_GT(passed_above, 0);
}

TEST(Certainty, ProductsAreInDoubtOnlyOnHalfwayAndOutsideNormalSingles) {
  const double smallest_normal = std::numeric_limits<float>::min();
  const doubt_case cases[] = {
      {"halfway", with_exponent(1023, halfway_bits), true},
      {"halfway - 1", with_exponent(1023, halfway_bits - 1), false},
      {"halfway + 1", with_exponent(1023, halfway_bits + 1), false},
      {"smallest normal single", bits(smallest_normal), false},
      {"just below it", bits(std::nextafter(smallest_normal, 0.0)), true},
      {"largest subnormal single", bits(smallest_normal - 0x1p-149), true},
      {"zero", 0, false},
      {"beyond the singles", bits(0x1p200), false},
      {"infinity", bits(std::numeric_limits<double>::infinity()), false},
      {"NaN", bits(std::numeric_limits<double>::quiet_NaN()), true},
  };
  for (const auto& c : cases) expect_doubt(c, [](vu v) { return product_in_doubt<vu>(v); });
}

// The test of the way that takes any sample: in doubt exactly on a point
// halfway between two singles at the value's magnitude, normal or
// subnormal, and certain one double to either side of it. A window one unit
// wider, a test that skipped the subnormal grid, or one that took its sum
// with 2^-126 as exact would each fail here.
TEST(Certainty, AnySamplesAreInDoubtExactlyOnTheHalfwayPointsOfTheirSingles) {
  std::vector<double> halfway_points = {
      1.0 + 0x1p-24,              // among the normal singles
      -(0x1p100 * (1 + 0x1p-24)), // large
      0x1p-126 + 0x1p-150,        // the first of the normal singles' binade
      0x1p-150,                   // between zero and the smallest subnormal
      3 * 0x1p-150,
      -(12345 * 2 + 1) * 0x1p-150,
      0x1p-126 - 0x1p-150,        // the last of the subnormal grid
      0x1p128 - 0x1p103,          // from here on, rounding to single overflows
  };
  for (double h : halfway_points) {
    const auto doubt = on_single_halfway<vu>(vd{h, -h});
    EXPECT_TRUE(doubt[0] != 0 && doubt[1] != 0) << std::hexfloat << h;
    for (double beside : {std::nextafter(h, 0.0), std::nextafter(h, 2 * h)}) {
      EXPECT_EQ(on_single_halfway<vu>(vd{beside, beside})[0], 0u) << std::hexfloat << beside << " beside " << h;
    }
  }
  const double certain[] = {0.0, -0.0, 0x1p-149, 0x1p-126, 0x1p-126 - 0x1p-149, 0x1p-300, -0x1p-1074, 1.0,
                            std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
                            // within a unit of double in [2^-126, 2^-125) of a halfway point, off it
                            0x1p-150 + 0x1p-180, 3 * 0x1p-150 - 0x1p-181};
  for (double v : certain) EXPECT_EQ(on_single_halfway<vu>(vd{v, v})[0], 0u) << std::hexfloat << v;
}

// Turned by c and s from the recurrence, a frame is in doubt when x or y
// lies on a halfway point, or when a sample is not zero or ordinary; the
// smallest ordinary sample is certain and the single below it is not, so
// that moving the bound one step down fails here.
TEST(Certainty, ProductsByACertainTurnAreInDoubtOnHalfwayOrForUnusualSamples) {
  const float below_ordinary = std::nextafter(smallest_ordinary_sample, 0.0f);
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    const char* what;
    float a, b;
    double c, s;
    bool in_doubt;
  } cases[] = {
      {"x on the halfway point 1 + 2^-24", 1.0f, -0x1p-6f, 1.0, 0x1p-18, true},
      {"x a unit of double beside it", 1.0f, -0x1p-6f * (1 + 0x1p-23f), 1.0, 0x1p-18, false},
      {"y on a halfway point", 0x1p-6f, 1.0f, 1.0, 0x1p-18, true},
      {"ordinary samples", 0.5f, -0.25f, 0.75, 0.5, false},
      {"zeros", 0.0f, -0.0f, 0.75, 0.5, false},
      {"smallest ordinary sample", smallest_ordinary_sample, -smallest_ordinary_sample, 0x1p-18, 1.0, false},
      {"the single below it", below_ordinary, 1.0f, 0.75, 0.5, true},
      {"it, negative, as b", 1.0f, -below_ordinary, 0.75, 0.5, true},
      {"smallest normal single", std::numeric_limits<float>::min(), 0.0f, 0.75, 0.5, true},
      {"subnormal", std::numeric_limits<float>::denorm_min(), 1.0f, 0.75, 0.5, true},
      {"largest single", std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(), 0.75, 0.5, false},
      {"infinity", inf, 1.0f, 0.75, 0.5, true},
      {"minus infinity as b", 1.0f, -inf, 0.75, 0.5, true},
      {"NaN", 1.0f, std::numeric_limits<float>::quiet_NaN(), 0.75, 0.5, true},
  };
  for (const auto& c : cases) {
    const float in[4] = {c.a, c.b, 0.5f, 0.5f}; // the second frame is certain
    float out[4];
    const auto group = rotate_group_by_certain_turn<2>(in, out, vd{c.c, c.c}, vd{c.s, c.s});
    // The samples are checked over a whole piece at once.
    sample_range<lanes<2>::vu2> range;
    range.add((lanes<2>::vu2)group.samples);
    EXPECT_EQ(group.on_halfway[0] != 0 || !range.all_ordinary<vu>(), c.in_doubt) << c.what;
    EXPECT_EQ(group.on_halfway[1], 0) << c.what;
  }
}

TEST(Certainty, TinySineIsInDoubtExactlyOnHalfwayPoints) {
  const doubt_case cases[] = {
      {"normal-single halfway", bits(0x1p-100 * (1 + 0x1p-24)), true},
      {"one unit above it", bits(std::nextafter(0x1p-100 * (1 + 0x1p-24), 1.0)), false},
      {"one unit below it", bits(std::nextafter(0x1p-100 * (1 + 0x1p-24), 0.0)), false},
      {"largest tiny phase's neighbour, on a single", bits(std::nextafter(0x1p-26, 0.0)), false},
      {"2^-150, halfway to the first subnormal", bits(0x1p-150), true},
      {"3·2^-150", bits(3 * 0x1p-150), true},
      {"just above 2^-150", bits(std::nextafter(0x1p-150, 1.0)), false},
      {"just below 2^-150", bits(std::nextafter(0x1p-150, 0.0)), false},
      {"smallest subnormal single", bits(0x1p-149), false},
      {"halfway below the normal singles", bits(0x1p-126 - 0x1p-150), true},
      {"a subnormal double", bits(0x1p-1074), false},
      {"zero", 0, false},
  };
  for (const auto& c : cases) {
    expect_doubt(c, [](vu v) {
      const vd phase = (vd)v;
      return tiny_sine_in_doubt<vu>(phase, __builtin_convertvector(__builtin_convertvector(phase, lanes<2>::vf), vd));
    });
  }
}

TEST(Certainty, TinyPhasesEndAtTheirBound) {
  const doubt_case tiny_cases[] = {
      {"the first phase past the tiny ones", bits(wavrot::kernel_tiny_phase), false},
      {"just below it", bits(std::nextafter(wavrot::kernel_tiny_phase, 0.0)), true},
      {"zero", 0, true},
  };
  for (const auto& c : tiny_cases) expect_doubt(c, [](vu v) { return phase_is_tiny<vu>(v); });
}

} // namespace
