// The numeric model frame by frame (rotation/reference_model.hpp): the phase
// step of known rates, worked values of the rotation, signed zeros at rate 0,
// and non-finite samples, rates and results.
#include "bits.hpp"
#include "rotation/reference/reference_model.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using namespace wavrot;
using namespace wavrot::reference;
using wavrot_test::bits;
using wavrot_test::single_of;

constexpr float inf = std::numeric_limits<float>::infinity();

struct step_case {
  double rate;
  std::uint64_t step_bits;
};

TEST(PhaseStep, ExactBitsForKnownRates) {
  const step_case cases[] = {
      {1.0, 0x3FA9BC65B68B71C3},
      {-1.0, 0xBFA9BC65B68B71C3},
      {0.7, 0x3FA203E0CC94CFA1}, // a product rounded to double first would end in ...A0
      {1e308, bits(5.026548245743669e306)},
      {+0.0, 0x0000000000000000},
      {-0.0, 0x8000000000000000},
      {std::numeric_limits<double>::infinity(), 0x7FF0000000000000},
      {-std::numeric_limits<double>::infinity(), 0xFFF0000000000000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bits(compute_phase_step(c.rate)), c.step_bits) << "rate " << c.rate;
  }
  EXPECT_TRUE(std::isnan(compute_phase_step(std::numeric_limits<double>::quiet_NaN())));
}

// Rotates frames at the given rate from the start and returns them.
std::vector<float> rotate(double rate, std::vector<float> samples) {
  double phase = +0.0;
  rotate_block_reference(samples.data(), samples.size() / 2, phase, compute_phase_step(rate));
  return samples;
}

TEST(FrameRotation, WorkedValuesAtRateOne) {
  const double step = compute_phase_step(1.0);
  const double phase1 = advance_phase(0.0, step);
  const double phase2 = advance_phase(phase1, step);
  EXPECT_EQ(bits(phase1), 0x3FA9BC65B68B71C3u);
  EXPECT_EQ(bits(phase2), 0x3FB9BC65B68B71C3u);
  EXPECT_EQ(bits(sincos_single(phase1).cos), 0x3F7FAD3Au);
  EXPECT_EQ(bits(sincos_single(phase1).sin), 0x3D4DCCFCu);
  EXPECT_EQ(bits(sincos_single(phase2).cos), 0x3F7EB51Cu);
  EXPECT_EQ(bits(sincos_single(phase2).sin), 0x3DCD8A71u);

  struct frame_case {
    float a, b;
    std::uint32_t x, y;
  };
  const frame_case cases[] = {
      {1.0f, 0.0f, 0x3F7FAD3A, 0x3D4DCCFC},
      {0.0f, 1.0f, 0xBD4DCCFC, 0x3F7FAD3A},
      {1.0f, 1.0f, 0x3F72D06A, 0x3F864505},
      // A subnormal sample survives: flushing it would give zero.
      {single_of(0x00000001), 0.0f, 0x00000001, 0x00000000},
  };
  for (const auto& c : cases) {
    const auto out = rotate(1.0, {c.a, c.b});
    EXPECT_EQ(bits(out[0]), c.x) << c.a << ", " << c.b;
    EXPECT_EQ(bits(out[1]), c.y) << c.a << ", " << c.b;
  }
}

TEST(FrameRotation, NegativeRateTurnsTheOtherWay) {
  const auto out = rotate(-1.0, {1.0f, 0.0f});
  EXPECT_EQ(bits(out[0]), 0x3F7FAD3Au);
  EXPECT_EQ(bits(out[1]), 0xBD4DCCFCu);
}

TEST(FrameRotation, SecondFrameUsesTwoSteps) {
  const auto out = rotate(1.0, {1.0f, 0.0f, 1.0f, 0.0f});
  EXPECT_EQ(bits(out[2]), 0x3F7EB51Cu);
  EXPECT_EQ(bits(out[3]), 0x3DCD8A71u);
}

TEST(FrameRotation, RateZeroKeepsValuesAndSettlesSignedZeros) {
  struct zero_case {
    std::uint32_t a, b, x, y;
  };
  const zero_case cases[] = {
      {0x3FC00000, 0xC0200000, 0x3FC00000, 0xC0200000}, // 1.5, -2.5 unchanged
      {0x00000001, 0x80000001, 0x00000001, 0x80000001}, // subnormals unchanged
      {0x80000000, 0xBF800000, 0x00000000, 0xBF800000}, // -0 first, second negative: +0
      {0x80000000, 0x3F800000, 0x80000000, 0x3F800000}, // -0 first, second positive: kept
      {0x3F800000, 0x80000000, 0x3F800000, 0x00000000}, // -0 second, first positive: +0
      {0xBF800000, 0x80000000, 0xBF800000, 0x80000000}, // -0 second, first negative: kept
  };
  for (const auto& c : cases) {
    const auto out = rotate(0.0, {single_of(c.a), single_of(c.b)});
    EXPECT_EQ(bits(out[0]), c.x) << std::hex << c.a << " " << c.b;
    EXPECT_EQ(bits(out[1]), c.y) << std::hex << c.a << " " << c.b;
  }
}

TEST(FrameRotation, NonFiniteSamplesStayInTheirFrame) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // At rate 0 an infinity times the zero sine makes the other result NaN.
  auto out = rotate(0.0, {inf, 1.0f, 2.0f, 3.0f});
  EXPECT_EQ(out[0], inf);
  EXPECT_TRUE(std::isnan(out[1]));
  EXPECT_EQ(out[2], 2.0f);
  EXPECT_EQ(out[3], 3.0f);

  out = rotate(1.0, {nan, 0.5f, 1.0f, 0.0f});
  EXPECT_TRUE(std::isnan(out[0]));
  EXPECT_TRUE(std::isnan(out[1]));
  EXPECT_EQ(bits(out[2]), 0x3F7EB51Cu);
}

TEST(FrameRotation, NonFiniteRateGivesNaNEverywhere) {
  for (double rate : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
    const auto out = rotate(rate, {1.0f, 0.0f, 0.0f, 1.0f});
    for (float v : out) EXPECT_TRUE(std::isnan(v)) << rate;
  }
}

TEST(FrameRotation, LargestFloatsOverflowLikeTheModel) {
  // (max, max) turned by a small angle: the sum exceeds the single range.
  const float big = std::numeric_limits<float>::max();
  const auto out = rotate(1.0, {big, big});
  // max·(c − s), one bit below max·0.94849265 (0x3F72D06A) by its own rounding.
  EXPECT_EQ(bits(out[0]), 0x7F72D069u);
  EXPECT_EQ(out[1], inf);
}

} // namespace
