// The cheap tests of the kernels (sincos/phase_sincos.hpp's own is tested
// with it) of whether rounding a lane to single is certain, at the edges of
// their margins: each margin's own value must be in doubt and one
// unit beyond it certain, so that loosening or tightening a margin by one
// step fails here.
#include "rotation/vector/run_kernel.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using namespace wavrot::simd;
using vu = lanes<2>::vi;
using vd = lanes<2>::vd;

constexpr std::uint64_t halfway_bits = std::uint64_t{1} << 28;

std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }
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

TEST(Certainty, RecurrenceMarginIsTheDerivedBound) {
  std::vector<doubt_case> cases;
  // 2^(1032 − e) units at biased exponent e: 2^-43 absolute.
  for (std::uint64_t e : {1023u, 1022u, 1015u, 1005u}) {
    const std::uint64_t bound = std::uint64_t{1} << (1032 - e);
    cases.push_back({"halfway - bound", with_exponent(e, halfway_bits - bound), true});
    cases.push_back({"halfway + bound", with_exponent(e, halfway_bits + bound), true});
    cases.push_back({"halfway - bound - 1", with_exponent(e, halfway_bits - bound - 1), false});
    cases.push_back({"halfway + bound + 1", with_exponent(e, halfway_bits + bound + 1), false});
    cases.push_back({"on a single", with_exponent(e, 0), false});
  }
  // From 2^-19 down the bound spans a whole single spacing.
  cases.push_back({"2^-19 on a single", with_exponent(1004, 0), true});
  cases.push_back({"tiny", bits(1e-30), true});
  cases.push_back({"zero", 0, true});
  for (const auto& c : cases) expect_doubt(c, [](vu v) { return recurrence_in_doubt<vu>(v); });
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
      {"largest tiny phase", bits(wavrot::largest_tiny_phase), false},
      {"just below it", bits(std::nextafter(wavrot::largest_tiny_phase, 0.0)), true},
      {"zero", 0, true},
  };
  for (const auto& c : tiny_cases) expect_doubt(c, [](vu v) { return phase_is_tiny<vu>(v); });
}

} // namespace
