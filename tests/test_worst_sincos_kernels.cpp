// The kernels with the worst sine and cosine their bound allows: every
// result pushed by the full trig_error_ulps toward the nearest halfway point
// between singles. Their output must still equal the reference model's bit
// for bit, at every vector width, for given phases and for closed-form runs;
// so exactness rests on the bound and the doubt tests alone, not on how much
// better than its bound our sincos happens to be.
#include "bits.hpp"
#include "frame_source.hpp"
#include "rotation/phase_run.hpp"
#include "rotation/reference/reference_model.hpp"
#include "rotation/vector/run_kernel.hpp"
#include "worst_sincos.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using namespace wavrot;
using namespace wavrot::reference;

using wavrot_test::mismatches;

template <int W>
void expect_given_phases_exact(std::uint64_t seed) {
  using vd = typename simd::lanes<W>::vd;
  wavrot_test::frame_source source(seed);
  const std::size_t n = 50'003;
  std::vector<double> phases(n);
  std::vector<float> input(2 * n), expected(2 * n), actual(2 * n);
  for (auto& p : phases) p = source.phase();
  for (auto& v : input) v = source.sample();
  for (std::size_t k = 0; k < n; ++k) rotate_frame_reference(&expected[2 * k], phases[k], input[2 * k], input[2 * k + 1]);
  rotation_stats stats;
  simd::rotate_phases_vector<W>(input.data(), actual.data(), phases.data(), n, wavrot_test::worst_sincos<vd>{}, stats);
  EXPECT_EQ(mismatches(actual, expected), 0u) << W << " lanes";
  EXPECT_GT(stats.recomputed, 0u) << "the worst sincos must leave lanes in doubt";
}

TEST(WorstSincos, GivenPhasesStayExactAtEveryWidth) {
  expect_given_phases_exact<2>(11);
  expect_given_phases_exact<4>(12);
  expect_given_phases_exact<8>(13);
}

template <int W>
void expect_runs_exact(std::uint64_t seed) {
  using vd = typename simd::lanes<W>::vd;
  wavrot_test::frame_source source(seed);
  // Steps that put frames near zero crossings and halfway points, and
  // phases from small to beyond Payne-Hanek's start.
  const struct { double start, step; } runs[] = {
      {65.0, 6.283185307179586 / 125}, {1e5, 3.141592653589793 / 2}, {0x1p44, 1000.5}, {1.2e12, 5e7}, {1e300, 3e285},
  };
  for (const auto& r : runs) {
    const phase_run run = closed_form_run(r.start, r.step);
    ASSERT_GT(run.length, 500u) << r.start;
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(run.length, 3001));
    std::vector<float> input(2 * n), expected(2 * n), actual(2 * n);
    for (auto& v : input) v = source.sample();
    for (std::size_t k = 0; k < n; ++k) {
      const double phase = r.start + static_cast<double>(k + 1) * run.increment;
      rotate_frame_reference(&expected[2 * k], phase, input[2 * k], input[2 * k + 1]);
    }
    const fp::sin_cos<double> turn = turn_factor(run.increment, W);
    rotation_stats stats;
    simd::rotate_run_vector<W>(input.data(), actual.data(), r.start, run.increment, n, turn.cos, turn.sin,
                               wavrot_test::worst_sincos<vd>{}, stats);
    EXPECT_EQ(mismatches(actual, expected), 0u) << W << " lanes, run from " << r.start;
  }
}

TEST(WorstSincos, ClosedFormRunsStayExactAtEveryWidth) {
  expect_runs_exact<2>(21);
  expect_runs_exact<4>(22);
  expect_runs_exact<8>(23);
}

} // namespace
