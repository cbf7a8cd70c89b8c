// Samples of every class turned in the lanes (rotation/vector/any_samples.hpp)
// against the model's own rotation of the frame in extended, bit for bit:
// each rule for NaNs and invalid operations, every pair of special values,
// and results among the subnormal singles.
#include "rotation/kernel_choice.hpp"
#include "rotation/reference/reference_model.hpp"
#include "rotation/vector/phase_kernel.hpp"
#include "bits.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace {

using namespace wavrot;
using namespace wavrot::reference;
using L = simd::lanes<2>;
using wavrot_test::bits;
using wavrot_test::mismatches;
using wavrot_test::single_of;

struct frame_result {
  std::uint32_t x, y;
  bool in_doubt;
};

// One frame (a, b) turned by c and s in lane 0 of a group of two, the way
// that takes any sample; lane 1 holds a plain frame.
frame_result turn_in_lanes(float a, float b, float c, float s) {
  const float in[4] = {a, b, 0.5f, 0.25f};
  float out[4];
  const float c_lanes[2] = {c, c}, s_lanes[2] = {s, s};
  L::vf cv, sv;
  std::memcpy(&cv, c_lanes, sizeof cv);
  std::memcpy(&sv, s_lanes, sizeof sv);
  const L::vu2 cos_nan = simd::quiet_nan_or_zero(L::vu2{} + bits(c));
  const L::vu2 sin_nan = simd::quiet_nan_or_zero(L::vu2{} + bits(s));
  const auto group = simd::rotate_group_any_samples<2>(in, out, simd::widen<L::vd>(cv), simd::widen<L::vd>(sv),
                                                       cos_nan, sin_nan);
  return {bits(out[0]), bits(out[1]), group.on_halfway[0] != 0};
}

frame_result turn_by_model(float a, float b, float c, float s) {
  float out[2];
  rotate_frame_by(out, c, s, a, b);
  return {bits(out[0]), bits(out[1]), false};
}

// Each rule of the extended format for NaNs and invalid operations, reached
// through a frame: the model's result is the expected one, and the table
// says which rule each case reaches.
TEST(AnySamples, NanRulesEqualTheModel) {
  const struct {
    const char* rule;
    std::uint32_t a, b;
    float c, s;
  } cases[] = {
      {"one NaN operand, kept with its sign and payload, made quiet", 0xFFA12345, 0x3F800000, 0.75f, 0.5f},
      {"a NaN subtracted keeps its sign", 0x3F800000, 0xFFC00077, 0.75f, 0.5f},
      {"two NaNs: the larger fraction wins", 0x7FC00001, 0xFFC00002, 0.75f, 0.5f},
      {"two NaNs: quiet bit counts in the fraction", 0x7F800003, 0xFFC00001, 0.75f, 0.5f},
      {"two equal NaNs of either sign: positive", 0x7FC00005, 0xFFC00005, 0.75f, 0.5f},
      {"two equal negative NaNs: negative", 0xFFC00005, 0xFFC00005, 0.75f, 0.5f},
      {"a signalling NaN equal to a quiet one once quiet", 0x7F800009, 0xFFC00009, 0.75f, 0.5f},
      {"infinity times zero: the default NaN", 0x7F800000, 0x3F800000, 0.0f, 0.5f},
      {"infinity times minus zero", 0xFF800000, 0x00000000, -0.0f, 1.0f},
      {"infinity minus infinity: the default NaN", 0x7F800000, 0x7F800000, 0.5f, 0.5f},
      {"infinity plus minus infinity", 0x7F800000, 0xFF800000, 0.5f, 0.5f},
      {"the default NaN against a NaN without payload: positive", 0xFF800000, 0x7FC00000, 0.0f, 0.5f},
      {"the default NaN against a negative one without payload", 0xFF800000, 0xFFC00000, 0.0f, 0.5f},
      {"the default NaN loses to any payload", 0x7F800000, 0xFFC00001, 0.0f, 0.0f},
      {"NaN c and s: every result a NaN", 0x3F800000, 0xBF000000, single_of(0x7FC00000), single_of(0x7FC00000)},
      {"NaN c against a sample's NaN", 0x7FC00100, 0x00000000, single_of(0xFFC00200), single_of(0xFFC00200)},
      {"NaN c and infinite samples", 0x7F800000, 0xFF800000, single_of(0xFFC00000), single_of(0xFFC00000)},
      {"infinity by a finite turn: no NaN", 0x7F800000, 0x3F800000, 0.75f, -0.5f},
  };
  for (const auto& c : cases) {
    const frame_result lanes = turn_in_lanes(single_of(c.a), single_of(c.b), c.c, c.s);
    const frame_result model = turn_by_model(single_of(c.a), single_of(c.b), c.c, c.s);
    EXPECT_FALSE(lanes.in_doubt) << c.rule;
    EXPECT_EQ(lanes.x, model.x) << c.rule << std::hex << ": x " << lanes.x << ", the model's " << model.x;
    EXPECT_EQ(lanes.y, model.y) << c.rule << std::hex << ": y " << lanes.y << ", the model's " << model.y;
  }
}

// Every pair of special samples by every special turn: equal to the model,
// or in doubt (only on a halfway point, which none of these is).
TEST(AnySamples, EveryPairOfSpecialValuesEqualsTheModel) {
  const std::uint32_t samples[] = {
      0x00000000, 0x80000000, 0x00000001, 0x807FFFFF, 0x00800000, 0x7F7FFFFF, 0xFF7FFFFF, 0x3F800000, 0xBEAAAAAB,
      0x1F800000, 0x7F800000, 0xFF800000, 0x7FC00000, 0xFFC00000, 0x7F800001, 0xFFBFFFFF, 0x7FFFFFFF, 0x7FC12345,
  };
  const std::uint32_t turns[] = {0x00000000, 0x80000000, 0x3F800000, 0xBF800000, 0x3F3504F3, 0x00000001,
                                 0x7FC00000, 0xFFC00000, 0x7FC00001, 0xFFA00000};
  int compared = 0;
  for (std::uint32_t a : samples) {
    for (std::uint32_t b : samples) {
      for (std::uint32_t c : turns) {
        for (std::uint32_t s : turns) {
          // Sines and cosines are NaN together or not at all.
          if ((single_of(c) != single_of(c)) != (single_of(s) != single_of(s))) continue;
          const frame_result lanes = turn_in_lanes(single_of(a), single_of(b), single_of(c), single_of(s));
          const frame_result model = turn_by_model(single_of(a), single_of(b), single_of(c), single_of(s));
          if (lanes.in_doubt) continue;
          ++compared;
          ASSERT_TRUE(lanes.x == model.x && lanes.y == model.y)
              << std::hex << "a " << a << ", b " << b << ", c " << c << ", s " << s << ": (" << lanes.x << ", "
              << lanes.y << "), the model's (" << model.x << ", " << model.y << ")";
        }
      }
    }
  }
  EXPECT_GT(compared, 15000);
}

// Subnormal and tiny samples by random turns: results among the subnormal
// singles, including exact halfway points of their grid, which must be in
// doubt; every other result equals the model.
TEST(AnySamples, SubnormalResultsEqualTheModelOrAreOnAHalfwayPoint) {
  std::mt19937_64 random(20);
  auto small_sample = [&random] {
    const std::uint32_t sign = static_cast<std::uint32_t>(random() & 1) << 31;
    const std::uint32_t exponent = static_cast<std::uint32_t>(random() % 24); // subnormal up to 2^-104
    return single_of(sign | (exponent << 23) | static_cast<std::uint32_t>(random() & 0x7FFFFF));
  };
  auto turn = [&random] { return std::ldexp(static_cast<float>(random() & 0xFFFFFF), -24 - static_cast<int>(random() % 3)); };
  int halfway = 0;
  for (int i = 0; i < 300'000; ++i) {
    const float a = small_sample(), b = small_sample(), c = turn(), s = turn();
    const frame_result lanes = turn_in_lanes(a, b, c, s);
    const frame_result model = turn_by_model(a, b, c, s);
    if (lanes.in_doubt) {
      ++halfway;
      continue;
    }
    ASSERT_TRUE(lanes.x == model.x && lanes.y == model.y) << std::hexfloat << a << " " << b << " " << c << " " << s;
  }
  // Halfway by construction: 3·2^-149 · 0.5 and 2^-149 · 0.5 + 0.
  EXPECT_TRUE(turn_in_lanes(single_of(3), 0.0f, 0.5f, 0.0f).in_doubt);
  EXPECT_TRUE(turn_in_lanes(single_of(1), single_of(1), 0.5f, 0.0f).in_doubt);
  std::printf("%d of 300000 frames on a halfway point\n", halfway);
}

// Each kernel's rotation by one c and s, the halfway lanes included: frames
// of every special value, and results on halfway points of the subnormal
// grid, against the model.
TEST(AnySamples, FixedTurnOfEveryKernelEqualsTheModel) {
  const auto kernels = supported_kernels();
  std::mt19937_64 random(21);
  const std::size_t n = 20'011;
  std::vector<float> input(2 * n), expected(2 * n), actual(2 * n);
  for (auto& v : input) {
    const std::uint32_t r = static_cast<std::uint32_t>(random());
    // Any bits, or odd subnormals, which a turn by 0.5 leaves on a halfway point.
    v = single_of(random() % 2 ? r : (r & 0x80000000) | ((r & 0x3FFF) | 1));
  }
  const float turns[][2] = {{0.5f, 0.5f}, {1.0f, 0.0f}, {-0.0f, 1.0f}, {0.70710677f, -0.70710677f},
                            {single_of(0x7FC00000), single_of(0x7FC00000)}, {single_of(0xFFC01234), single_of(0xFFC01234)}};
  for (const auto& t : turns) {
    for (std::size_t k = 0; k < n; ++k) rotate_frame_by(&expected[2 * k], t[0], t[1], input[2 * k], input[2 * k + 1]);
    for (const auto& kernel : kernels) {
      rotation_stats stats;
      kernel.rotate_fixed(input.data(), actual.data(), n, t[0], t[1], stats);
      EXPECT_EQ(mismatches(actual, expected), 0u) << kernel.name << ", c " << t[0] << ", s " << t[1];
      EXPECT_EQ(stats.recomputed, 0u) << kernel.name;
    }
  }
}

} // namespace
