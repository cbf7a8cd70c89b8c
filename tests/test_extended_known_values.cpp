// The extended format in integer arithmetic, by known values on every
// processor: the phase steps of known rates, ties at each rounding point, and
// the rules x87 follows for NaNs, infinities and zeros. (On x86-64,
// test_extended_x87 compares it with x87 long double bit for bit.)
#include "extended_operands.hpp"
#include "rotation/reference/extended/extended.hpp"
#include "rotation/reference/reference_model.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using namespace wavrot;
using namespace wavrot::reference;
using namespace wavrot_test;

// Bit 62 of the significand, just below the explicit integer bit: set in a quiet NaN, clear in a
// signalling one.
constexpr std::uint64_t quiet_bit = std::uint64_t{1} << 62;

// One check: the computed value, the value expected, and a label printed on a mismatch.
struct known_value {
  const char* what;
  extended actual;
  extended expected;
};

// Each case is a non-fatal EXPECT_EQ, so one mismatch does not hide the others.
void expect_all(const std::vector<known_value>& cases) {
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

// 1.0, with biased exponent 0x3FFF and only the explicit integer bit set.
const extended one = x(0x3FFF, top_bit);

// Only the sign bit differs between the expected steps of rate 0.7 and rate −0.7, so the step must
// keep the rate's sign exactly.
TEST(ExtendedKnownValues, PhaseSteps) {
  expect_all({
      {"rate 1", result(compute_phase_step(1.0)), result(std::bit_cast<double>(0x3FA9BC65B68B71C3))},
      {"rate 0.7", result(compute_phase_step(0.7)), result(std::bit_cast<double>(0x3FA203E0CC94CFA1))},
      {"rate -0.7", result(compute_phase_step(-0.7)), result(std::bit_cast<double>(0xBFA203E0CC94CFA1))},
      // rate·2π is beyond the largest double; the quotient is not.
      {"rate 1e308", result(compute_phase_step(1e308)), result(5.026548245743669e306)},
  });
}

// Each rounding point is checked with a value exactly on the tie and with one lost bit just above
// or below it. Exponent fields count from 0x3FFF for 2^0, so 0x3FBF is 2^-64, half the extended
// spacing at 1, and 0x3FBE is 2^-65, half the spacing just below 1. In the significands, 0x400 is
// 2^-53 and 0x8000000000 is 2^-24 relative to the integer bit, the half units of double and
// single.
TEST(ExtendedKnownValues, TiesAtEachRoundingPoint) {
  // In the shifted-out case the product is (1 + 2^-62 + 2^-126)·2^-16384, which is 2^61 + 0.5 +
  // 2^-65 units of the subnormal spacing 2^-16445, so it rounds up to 2^61 + 1. A subnormal sum
  // that carries into the integer bit must come out with exponent field 1, not as x(0, top_bit).
  expect_all({
      // The 64th bit.
      {"1 + 2^-64 ties down to even", add(one, x(0x3FBF, top_bit)), one},
      {"(1 + 2^-63) + 2^-64 ties up to even", add(x(0x3FFF, top_bit | 1), x(0x3FBF, top_bit)), x(0x3FFF, top_bit | 2)},
      {"1 - 2^-65 ties up to 1 across the binade", subtract(one, x(0x3FBE, top_bit)), one},
      {"1 - 2^-65(1 + 2^-63): a lost bit just below the tie", subtract(one, x(0x3FBE, top_bit | 1)),
       x(0x3FFE, ~std::uint64_t{0})},
      {"(1 + 2^-62) + 2^-64(1 + 2^-63): a lost bit just above the tie", add(x(0x3FFF, top_bit | 2), x(0x3FBF, top_bit | 1)),
       x(0x3FFF, top_bit | 3)},
      {"(1 + 2^-63) * 1.5 ties up to even", multiply(x(0x3FFF, top_bit | 1), x(0x3FFF, 0xC000000000000000)),
       x(0x3FFF, 0xC000000000000002)},
      // The 53rd bit, and the rounding of an extended result onto it.
      {"1 + 2^-53 to double ties down", result(to_double(x(0x3FFF, 0x8000000000000400))), result(1.0)},
      {"1 + 3 * 2^-53 to double ties up", result(to_double(x(0x3FFF, 0x8000000000000C00))),
       result(std::bit_cast<double>(0x3FF0000000000002))},
      {"1 + 2^-53 + 2^-63 to double rounds up", result(to_double(x(0x3FFF, 0x8000000000000401))),
       result(std::bit_cast<double>(0x3FF0000000000001))},
      {"phase 1 + step 2^-53 + 2^-105 lands on the midpoint in extended, then ties to 1",
       result(advance_phase(1.0, 0x1p-53 + 0x1p-105)), result(1.0)},
      // The 24th bit, and the same in the rotation.
      {"1 + 2^-24 to single ties down", result(to_single(x(0x3FFF, 0x8000008000000000))), result(1.0f)},
      {"1 + 3 * 2^-24 to single ties up", result(to_single(x(0x3FFF, 0x8000018000000000))),
       result(std::bit_cast<float>(0x3F800002u))},
      {"x = (1 + 2^-12)^2 + 2^-80 lands on the midpoint in extended, then ties to even",
       result(rotated_frame(1.0f + 0x1p-12f, -0x1p-40f, 1.0f + 0x1p-12f, 0x1p-40f)[0]),
       result(std::bit_cast<float>(0x3F801000u))},
      // Subnormal rounding points.
      {"2^-1075 to double ties to +0", result(to_double(x(0x3BCC, top_bit))), result(0.0)},
      {"3 * 2^-1075 to double ties up to 2^-1073", result(to_double(x(0x3BCD, 0xC000000000000000))),
       result(0x1p-1073)},
      {"2^-1075 (1 + 2^-63) to double rounds up to 2^-1074", result(to_double(x(0x3BCC, top_bit | 1))),
       result(0x1p-1074)},
      {"2^-150 to single ties to +0", result(to_single(x(0x3F69, top_bit))), result(0.0f)},
      {"smallest extended subnormal * 0.5 ties to +0", multiply(x(0, 1), x(0x3FFE, top_bit)), x(0, 0)},
      {"3 * smallest subnormal * 0.5 ties up to even", multiply(x(0, 3), x(0x3FFE, top_bit)), x(0, 2)},
      {"largest subnormal + smallest subnormal is the smallest normal", add(x(0, ~top_bit), x(0, 1)), x(1, top_bit)},
      {"(1 + 2^-63)^2 2^-16384: a bit shifted out below a subnormal midpoint rounds it up",
       multiply(x(0x1FFF, top_bit | 1), x(0x1FFF, top_bit | 1)), x(0, 0x2000000000000001)},
      // Overflow.
      {"largest double + half its spacing ties to infinity", result(to_double(x(0x43FE, 0xFFFFFFFFFFFFFC00))),
       result(std::numeric_limits<double>::infinity())},
      {"largest double + less than half its spacing stays", result(to_double(x(0x43FE, 0xFFFFFFFFFFFFFBFF))),
       result(std::numeric_limits<double>::max())},
      {"largest single + half its spacing ties to infinity", result(to_single(x(0x407E, 0xFFFFFF8000000000))),
       result(std::numeric_limits<float>::infinity())},
      {"largest double * 2π stays finite in extended", multiply(to_extended(std::numeric_limits<double>::max()), to_extended(two_pi)),
       x(0x4401, 0xC90FDAA22168B9B8)},
      {"largest extended * 2 overflows", multiply(x(0x7FFE, ~std::uint64_t{0}), x(0x4000, top_bit)), x(0x7FFF, top_bit)},
  });
}

// The rules x87 follows, as observed on x86-64, with the bits it gives.
TEST(ExtendedKnownValues, NaNsInfinitiesAndZerosFollowX87) {
  // quiet_10 and quiet_20 differ only in low significand bits, which decide which of two NaNs of
  // the same kind wins.
  const extended quiet_10 = x(0x7FFF, top_bit | quiet_bit | 0x10), quiet_20 = x(0x7FFF, top_bit | quiet_bit | 0x20);
  // signalling_big has every significand bit set except the quiet bit, so made quiet it becomes
  // all ones; its significand exceeds quiet_10's, to show that quietness outranks size.
  const extended signalling_10 = x(0x7FFF, top_bit | 0x10), signalling_big = x(0x7FFF, 0xBFFFFFFFFFFFFFFF);
  // Flips the sign bit, bit 15 of sign_exponent, leaving the exponent and significand as they are.
  const auto negated = [](extended v) { return x(v.sign_exponent ^ 0x8000, v.significand); };
  // Negative, with only the integer and quiet bits set: the value every invalid operation here
  // must give.
  const extended default_nan = x(0xFFFF, 0xC000000000000000);
  // Infinity is the all-ones exponent with only the integer bit; zero has every bit clear.
  const extended inf = x(0x7FFF, top_bit), zero = x(0, 0);
  // A NaN loaded from single or double keeps its fraction bits at the top of the 64-bit
  // significand, just below the quiet bit, so 0x7F800001 loads as 0xC000010000000000 with its
  // lowest fraction bit at bit 40; storing back to double or single keeps only the top fraction
  // bits and sets the quiet bit.
  expect_all({
      {"one quiet NaN comes through, either side", add(one, quiet_10), quiet_10},
      {"one signalling NaN is made quiet", multiply(negated(signalling_10), one), negated(x(0x7FFF, top_bit | quiet_bit | 0x10))},
      {"a subtraction does not flip a NaN's sign", subtract(one, quiet_10), quiet_10},
      {"two quiet NaNs: the larger significand wins", add(quiet_10, negated(quiet_20)), negated(quiet_20)},
      {"two signalling NaNs: the larger significand wins, made quiet", divide(signalling_10, signalling_big),
       x(0x7FFF, ~std::uint64_t{0})},
      {"a quiet NaN wins over a signalling one of larger significand", subtract(signalling_big, negated(quiet_10)),
       negated(quiet_10)},
      {"equal significands: positive when either is", add(negated(quiet_10), quiet_10), quiet_10},
      {"equal significands, both negative", multiply(negated(quiet_10), negated(quiet_10)), negated(quiet_10)},
      {"inf - inf is the default NaN", subtract(inf, inf), default_nan},
      {"inf + -inf is the default NaN", add(inf, negated(inf)), default_nan},
      {"0 * inf is the default NaN", multiply(zero, negated(inf)), default_nan},
      {"0 / 0 is the default NaN", divide(negated(zero), zero), default_nan},
      {"inf / inf is the default NaN", divide(inf, negated(inf)), default_nan},
      {"-1 / 0 is -inf", divide(negated(one), zero), negated(inf)},
      {"1 / -0 is -inf", divide(one, negated(zero)), negated(inf)},
      {"0 + -0 is +0", add(zero, negated(zero)), zero},
      {"-0 + -0 is -0", add(negated(zero), negated(zero)), negated(zero)},
      {"-0 - 0 is -0", subtract(negated(zero), zero), negated(zero)},
      {"-1 - -1 is +0", subtract(negated(one), negated(one)), zero},
      {"-1 * 0 is -0", multiply(negated(one), zero), negated(zero)},
      {"a signalling single NaN loads quiet, its fraction on top",
       to_extended(std::bit_cast<float>(0x7F800001u)), x(0x7FFF, 0xC000010000000000)},
      {"a signalling double NaN loads quiet, its fraction on top",
       to_extended(std::bit_cast<double>(0xFFF4000000000123)), x(0xFFFF, 0xE000000000091800)},
      {"a NaN stores to double quiet, its low bits cut off", result(to_double(x(0x7FFF, top_bit | 1))),
       result(std::bit_cast<double>(0x7FF8000000000000))},
      {"a NaN stores to double with its top fraction bits", result(to_double(x(0xFFFF, 0x800000FFFFFFFFFF))),
       result(std::bit_cast<double>(0xFFF800001FFFFFFF))},
      {"a NaN stores to single with its top fraction bits", result(to_single(x(0x7FFF, 0xA0000000000007FF))),
       result(std::bit_cast<float>(0x7FE00000u))},
  });
}

} // namespace
