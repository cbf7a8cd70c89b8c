// The extended format in integer arithmetic against x87 long double, bit for
// bit, on x86-64: every operation of the model and of the format, over
// operands aimed at each rounding point and each special case
// (extended_generators.cpp), in eight shards of WAVROT_DIFFERENTIAL_FRAMES
// frames' worth of operations each.
#include "extended_generators.hpp"
#include "extended_operands.hpp"
#include "rotation/reference/extended/extended.hpp"
#include "rotation/reference/reference_model.hpp"
#include "shards.hpp"
#include "x87_model.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace wavrot;
using namespace wavrot::reference;
using namespace wavrot_test;

#if defined(__x86_64__)

// The format's software result and the x87 result for one operation on the same operands; the test
// compares the two with the extended type's equality.
struct outcome {
  extended software;
  extended x87;
};

// Runs one operation in software and on the x87 model. The plain arithmetic cases convert both
// operands with to_x87 and let long double arithmetic do the x87 side.
outcome evaluate(operation op, const operands& in) {
  // rate and step are the same value: phase_step reads d[0] as its rate, and phase_advance reads
  // d[1] as the phase and d[0] as the step.
  const double rate = in.d[0], step = in.d[0], phase = in.d[1];
  const float a = in.f[0], b = in.f[1], c = in.f[2], s = in.f[3];
  const extended u = in.e[0], v = in.e[1];
  switch (op) {
    case operation::phase_step:
      return {result(compute_phase_step(rate)), result(x87_model::compute_phase_step(rate))};
    case operation::phase_advance:
      return {result(advance_phase(phase, step)), result(x87_model::advance_phase(phase, step))};
    case operation::rotated_x:
      // Both rotations come from one rotated_frame call in software, taking element 0 for x and
      // element 1 for y; the x87 model has a separate function for each.
      return {result(rotated_frame(a, b, c, s)[0]), result(x87_model::rotated_x(a, b, c, s))};
    case operation::rotated_y:
      return {result(rotated_frame(a, b, c, s)[1]), result(x87_model::rotated_y(a, b, c, s))};
    case operation::add: return {add(u, v), result(to_x87(u) + to_x87(v))};
    case operation::subtract: return {subtract(u, v), result(to_x87(u) - to_x87(v))};
    case operation::multiply: return {multiply(u, v), result(to_x87(u) * to_x87(v))};
    case operation::divide: return {divide(u, v), result(to_x87(u) / to_x87(v))};
    case operation::double_to_extended: return {to_extended(in.d[0]), result(x87_model::loaded(in.d[0]))};
    case operation::single_to_extended: return {to_extended(in.f[0]), result(x87_model::loaded(in.f[0]))};
    case operation::extended_to_double: return {result(to_double(u)), result(static_cast<double>(to_x87(u)))};
    case operation::extended_to_single: return {result(to_single(u)), result(static_cast<float>(to_x87(u)))};
    // count is not an operation, so it falls through to the value-initialized outcome below.
    case operation::count: break;
  }
  return {};
}

// Formats a failing case's operands. %a prints doubles in hexadecimal, so the exact bits can be
// fed back in; the floats widen to double without change.
std::string describe(operation op, const operands& in) {
  char text[200];
  const auto hex = [](extended v) { return static_cast<unsigned long long>(v.significand); };
  switch (op) {
    case operation::phase_step:
    case operation::phase_advance:
    case operation::double_to_extended:
      std::snprintf(text, sizeof text, "d = %a, %a", in.d[0], in.d[1]);
      break;
    case operation::rotated_x:
    case operation::rotated_y:
    case operation::single_to_extended:
      std::snprintf(text, sizeof text, "a, b, c, s = %a, %a, %a, %a", static_cast<double>(in.f[0]), static_cast<double>(in.f[1]),
                    static_cast<double>(in.f[2]), static_cast<double>(in.f[3]));
      break;
    // The extended operations print each operand as its 16-bit sign_exponent and 64-bit
    // significand in hexadecimal.
    default:
      std::snprintf(text, sizeof text, "%04X %016llX, %04X %016llX", in.e[0].sign_exponent, hex(in.e[0]), in.e[1].sign_exponent,
                    hex(in.e[1]));
  }
  return text;
}

// Ten operations per frame of WAVROT_DIFFERENTIAL_FRAMES, 1.25·10^8 per
// shard by default: 10^9 over the eight shards.
std::uint64_t operations_per_shard() { return 10 * frames_per_shard(); }

// The parameter is the shard index, which only changes the random seed.
class ExtendedDifferential : public ::testing::TestWithParam<int> {};

TEST_P(ExtendedDifferential, EqualsX87) {
  // A fixed seed per shard makes every run reproducible, and offsetting it by the index gives each
  // shard its own operands.
  random_bits random(0x5EED0000 + static_cast<std::uint64_t>(GetParam()));
  const std::uint64_t budget = operations_per_shard();
  int total_weight = 0;
  for (const auto& c : edge_classes()) total_weight += c.weight;

  std::uint64_t per_operation[operation_count] = {};
  std::uint64_t total = 0;
  int failures = 0;
  for (const edge_class& c : edge_classes()) {
    std::vector<operation> ops;
    for (int k = 0; k < operation_count; ++k) {
      // Bit k of the class's mask selects operation k.
      if ((c.operations >> k) & 1) ops.push_back(static_cast<operation>(k));
    }
    const auto weight = static_cast<std::uint64_t>(c.weight);
    // The class's share of the budget is weighted and rounded up. For example, a budget of
    // 125,000,000 with weight 3 out of 10 gives 37,500,000.
    const std::uint64_t share = (budget * weight + static_cast<std::uint64_t>(total_weight) - 1) / static_cast<std::uint64_t>(total_weight);
    // Each case runs every selected operation, so the share is split between them and rounded up,
    // with at least one case. For example, 37,500,000 over 4 operations gives 9,375,000 cases.
    const std::uint64_t cases = std::max<std::uint64_t>(1, (share + ops.size() - 1) / ops.size());
    operands in{};
    for (std::uint64_t n = 0; n < cases; ++n) {
      c.generate(random, in);
      for (const operation o : ops) {
        const outcome got = evaluate(o, in);
        if (got.software == got.x87) continue;
        ADD_FAILURE() << c.name << ", " << operation_names[static_cast<int>(o)] << " of " << describe(o, in) << ": software gives "
                      << ::testing::PrintToString(got.software) << ", x87 gives " << ::testing::PrintToString(got.x87);
        // FAIL returns from the test body, so at most ten differences are reported.
        if (++failures == 10) FAIL() << "stopped after 10 differences";
      }
    }
    // Every case counts once for each operation of its class, which matches the loop above.
    for (const operation o : ops) per_operation[static_cast<int>(o)] += cases;
    total += cases * ops.size();
    std::printf("%-58s %11llu cases %11llu operations\n", c.name, static_cast<unsigned long long>(cases),
                static_cast<unsigned long long>(cases * ops.size()));
  }
  for (int k = 0; k < operation_count; ++k) {
    std::printf("%-58s %11llu operations\n", operation_names[k], static_cast<unsigned long long>(per_operation[k]));
  }
  std::printf("%-58s %11llu operations\n", "all", static_cast<unsigned long long>(total));
}

// Eight shards, with parameters 0 to 7.
INSTANTIATE_TEST_SUITE_P(Shards, ExtendedDifferential, ::testing::Range(0, 8));

#else

// Keeps the test name present on other targets, as a skip.
TEST(ExtendedDifferential, EqualsX87) {
  GTEST_SKIP() << "x87 long double exists only on x86-64: the differential run against it is left out here";
}

#endif

} // namespace
