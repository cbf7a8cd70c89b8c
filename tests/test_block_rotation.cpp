// The fast paths against the reference model, bit for bit: closed-form phase
// runs against the running sum, and every vector kernel this processor runs
// against the per-frame model on random, special and adversarial inputs.
#include "rotation/block_rotation.hpp"
#include "rotation/kernel_choice.hpp"
#include "rotation/phase_run.hpp"
#include "rotation/reference/reference_model.hpp"
#include "bits.hpp"
#include "frame_source.hpp"
#include "sample_classes.hpp"
#include "shards.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace wavrot;
using wavrot_test::bits;
using wavrot_test::mismatches;
using namespace wavrot::reference;
using wavrot_test::frame_source;
using wavrot_test::frames_per_shard;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();

// The same phase to the bit; any NaN counts as the same as any other.
::testing::AssertionResult same_phase(double actual, double expected) {
  if (bits(actual) == bits(expected) || (std::isnan(actual) && std::isnan(expected))) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << std::hexfloat << "phase " << actual << ", expected " << expected;
}

// Rates that stall, crawl, cross many binades, or overflow.
const double rates[] = {1.0,    0.7,     -0.7,   1e-30, -1e-30, 31250.5, 62.5,   1e12,    -1e12,     1e308,
                        -1e308, 1e-300,  1e-320, 0.0,   -0.0,   inf,     -inf,   nan_value, 3.0e-9, 123.456};

// Phases of n exact advances from `start`, one at a time.
std::vector<double> running_sum(double start, double step, std::size_t n) {
  std::vector<double> phases(n);
  double phase = start;
  for (auto& p : phases) p = phase = advance_phase(phase, step);
  return phases;
}

void expect_same_phases(double start, double step, std::size_t n, std::size_t piece) {
  const std::vector<double> expected = running_sum(start, step, n);
  std::vector<double> actual(n);
  double phase = start;
  for (std::size_t done = 0; done < n; done += piece) fill_phases(actual.data() + done, std::min(piece, n - done), phase, step);
  for (std::size_t k = 0; k < n; ++k) {
    if (!same_phase(actual[k], expected[k])) {
      ADD_FAILURE() << "start " << start << " step " << step << ": frame " << k + 1 << " has phase " << actual[k]
                    << ", running sum " << expected[k];
      return;
    }
  }
  EXPECT_EQ(bits(phase), bits(expected.back()));
}

TEST(PhaseRuns, MatchTheRunningSumFromZero) {
  for (double rate : rates) expect_same_phases(0.0, compute_phase_step(rate), 300000, 1000);
}

TEST(PhaseRuns, MatchAcrossBinadeBoundaries) {
  // Start a few steps below many powers of two, for steps of every size
  // relative to the phase, in both directions.
  std::mt19937_64 random(7);
  for (int exponent = -60; exponent <= 60; exponent += 3) {
    for (double relative : {1e-15, 3e-13, 1e-9, 1e-5, 0.01, 0.3}) {
      const double top = std::ldexp(1.0, exponent);
      const double step = top * relative * (1.0 + std::uniform_real_distribution<double>(0, 1)(random));
      for (double sign : {1.0, -1.0}) {
        const double start = sign * std::nextafter(top - 5 * step, 0.0);
        expect_same_phases(start, sign * step, 2000, 333);
      }
    }
  }
}

TEST(PhaseRuns, TiesSettleAfterOneStep) {
  // A step of exactly half a spacing (and one and a half) makes every sum a
  // tie; the runs must follow the ties-to-even pattern.
  const double spacing = std::ldexp(1.0, -52);
  for (double step : {0.5 * spacing, 1.5 * spacing, 2.5 * spacing}) {
    for (double start : {1.0, 1.0 + spacing, 1.0 + 2 * spacing, 1.0 + 3 * spacing}) {
      expect_same_phases(start, step, 5000, 777);
    }
  }
}

TEST(PhaseRuns, StalledPhaseIsOneLongRun) {
  const phase_run run = closed_form_run(1e6, 1e-12);
  EXPECT_EQ(run.increment, 0.0);
  EXPECT_GT(run.length, std::uint64_t{1} << 40);
  expect_same_phases(1e6, 1e-12, 10000, 4096);
}

// ---- vector kernels against the per-frame model ----

// Null (the reference itself) and every kernel this processor runs.
std::vector<const vector_kernel*> reference_and_supported_kernels() {
  static const std::vector<vector_kernel> supported = supported_kernels();
  std::vector<const vector_kernel*> kernels = {nullptr};
  for (const auto& k : supported) kernels.push_back(&k);
  return kernels;
}

class KernelDifferential : public ::testing::TestWithParam<int> {};

TEST_P(KernelDifferential, EveryKernelEqualsTheReference) {
  const auto kernels = supported_kernels();

  frame_source source(1000 + static_cast<std::uint64_t>(GetParam()));
  constexpr std::size_t chunk = 4099; // not a multiple of any vector width
  std::vector<double> phases(chunk);
  std::vector<float> input(2 * chunk), expected(2 * chunk), actual(2 * chunk);
  std::vector<rotation_stats> stats(kernels.size());
  const std::uint64_t total = frames_per_shard();

  for (std::uint64_t done = 0; done < total; done += chunk) {
    for (auto& p : phases) p = source.phase();
    for (auto& v : input) v = source.sample();
    for (std::size_t k = 0; k < chunk; ++k) rotate_frame_reference(&expected[2 * k], phases[k], input[2 * k], input[2 * k + 1]);
    for (std::size_t i = 0; i < kernels.size(); ++i) {
      kernels[i].rotate_phases(input.data(), actual.data(), phases.data(), chunk, stats[i]);
      for (std::size_t j = 0; j < actual.size(); ++j) {
        if (bits(actual[j]) != bits(expected[j])) {
          FAIL() << kernels[i].name << ": frame with phase " << phases[j / 2] << " and samples (" << input[j & ~1]
                 << ", " << input[j | 1] << ") gives " << actual[j] << " instead of " << expected[j];
        }
      }
    }
  }
  for (std::size_t i = 0; i < kernels.size(); ++i) {
    std::printf("%s: %llu frames, %llu recomputed by the reference model\n", kernels[i].name,
                static_cast<unsigned long long>(total), static_cast<unsigned long long>(stats[i].recomputed));
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, KernelDifferential, ::testing::Range(0, 8));

// Shares of `frames` frames from phase 0, the input repeated, that took each
// slower way, in calls of `call` frames (0: the whole input a call).
struct fallback_shares {
  double retried, exact_products, recomputed;
};
fallback_shares shares_of(const vector_kernel& kernel, const std::vector<float>& input, double rate, std::size_t frames,
                          std::size_t call = 0) {
  const std::size_t block = input.size() / 2;
  if (call == 0) call = block;
  std::vector<float> output(input.size());
  rotation_stats stats;
  stream_memory memory;
  double phase = 0.0;
  const double step = compute_phase_step(rate);
  for (std::size_t done = 0; done < frames; done += block) {
    for (std::size_t k = 0; k < block; k += call) {
      const std::size_t n = std::min(call, block - k);
      rotate_block(&kernel, input.data() + 2 * k, output.data() + 2 * k, n, phase, step, memory, &stats);
    }
  }
  const auto share = [frames](std::uint64_t count) { return static_cast<double>(count) / static_cast<double>(frames); };
  return {share(stats.retried), share(stats.exact_products), share(stats.recomputed)};
}

// The slow ways stay rare. Shares of 2^21 frames of a tone-like input,
// from phase 0, that were redone from exact phases after the recurrence left
// them in doubt, and that the reference model computed; each ceiling is
// about three times the widest kernel's share measured when it was set
// (at 62.5 most frames sit near a zero crossing of the sine, where the
// recurrence's absolute bound says little). In calls of 7 frames, as a
// stream may come, the shares stay under the same ceilings.
TEST(BlockRotation, FallbackSharesStayUnderTheirCeilings) {
  const auto kernels = supported_kernels();
  const struct { double rate, retried, recomputed; } ceilings[] = {
      {1.0, 0.2, 1e-5},   {0.7, 0.04, 1e-5}, {62.5, 0.9, 2e-4}, {1e12, 2e-3, 1e-5},
      {1e15, 2e-3, 1e-5}, {1e-300, 0, 0},    {0.0, 0, 0},       {nan_value, 0, 0},
  };
  const std::size_t block = 1 << 16;
  std::vector<float> input(2 * block);
  for (std::size_t k = 0; k < block; ++k) {
    input[2 * k] = static_cast<float>(0.5 * std::cos(0.01 * static_cast<double>(k)));
    input[2 * k + 1] = static_cast<float>(0.5 * std::sin(0.01 * static_cast<double>(k)));
  }
  for (const auto& c : ceilings) {
    for (const auto& kernel : kernels) {
      for (std::size_t call : {std::size_t{0}, std::size_t{7}}) {
        const fallback_shares shares = shares_of(kernel, input, c.rate, std::size_t{1} << 21, call);
        const std::string what = std::string(kernel.name) + " at rate " + std::to_string(c.rate) + ", calls of " +
                                 (call ? std::to_string(call) : std::string("a whole block"));
        EXPECT_LE(shares.retried, c.retried) << what;
        EXPECT_LE(shares.recomputed, c.recomputed) << what;
      }
    }
  }
}

// Samples out of the ordinary (tiny, subnormal, infinite, NaN, any bits) are
// turned in the lanes: they send no more frames the slower ways than a tone
// does, and none to the reference model that its c and s do not.
TEST(BlockRotation, FallbackSharesDoNotDependOnTheSamples) {
  const auto kernels = supported_kernels();
  const struct { double rate, retried, recomputed; } ceilings[] = {
      {1.0, 0.2, 1e-5}, {1e-300, 0, 0}, {0.0, 0, 0}, {nan_value, 0, 0},
  };
  for (const auto& sample_class : wavrot_test::sample_classes) {
    const std::vector<float> input = wavrot_test::samples_of(sample_class, 1 << 16, 9);
    for (const auto& c : ceilings) {
      for (const auto& kernel : kernels) {
        const fallback_shares shares = shares_of(kernel, input, c.rate, std::size_t{1} << 19);
        const std::string what = std::string(sample_class.name) + " samples, " + kernel.name;
        EXPECT_LE(shares.retried, c.retried) << what << " at rate " << c.rate;
        EXPECT_LE(shares.recomputed, c.recomputed) << what << " at rate " << c.rate;
        EXPECT_LE(shares.exact_products, 1e-4) << what << " at rate " << c.rate;
      }
    }
  }
}

// Frames all turned by one c and s, as for a phase the steps no longer move.
TEST(FixedPhase, EveryKernelEqualsTheReference) {
  const auto kernels = supported_kernels();
  frame_source source(4000);
  const std::size_t n = 100'003;
  std::vector<float> input(2 * n), expected(2 * n), actual(2 * n);
  for (auto& v : input) v = source.sample();
  for (double phase : {0.0, -0.0, 1e6, 0x1p80, 1e-200, 0.7853981633974483, 1.5707963267948966}) {
    const float c = sincos_single(phase).cos;
    const float s = sincos_single(phase).sin;
    for (std::size_t k = 0; k < n; ++k) rotate_frame_by(&expected[2 * k], c, s, input[2 * k], input[2 * k + 1]);
    for (const auto& kernel : kernels) {
      rotation_stats stats;
      kernel.rotate_fixed(input.data(), actual.data(), n, c, s, stats);
      EXPECT_EQ(mismatches(actual, expected), 0u) << kernel.name << ", phase " << phase;
    }
  }
}

// Blocks that start from a phase the step no longer moves, or from one that
// is about to stall, against the per-frame model.
TEST(BlockRotation, StalledPhasesEqualTheReference) {
  const std::vector<const vector_kernel*> kernels = reference_and_supported_kernels();
  frame_source source(5000);
  const std::size_t frames = 5003;
  std::vector<float> input(2 * frames);
  for (auto& v : input) v = source.sample();
  const struct { double start, step; } cases[] = {
      {1e6, 1e-12}, {-0x1p60, -100.0}, {0x1p1023, 0x1p960}, {0.0, -0.0}, {nan_value, 1.0}, {-inf, 1.0}, {1.0, nan_value},
  };
  for (const auto& c : cases) {
    std::vector<float> expected = input;
    double expected_phase = c.start;
    rotate_block_reference(expected.data(), frames, expected_phase, c.step);
    for (const vector_kernel* kernel : kernels) {
      std::vector<float> actual(input.size());
      double phase = c.start;
      rotate_block(kernel, input.data(), actual.data(), frames, phase, c.step);
      EXPECT_TRUE(same_phase(phase, expected_phase)) << "start " << c.start;
      EXPECT_EQ(mismatches(actual, expected), 0u) << "start " << c.start << ", step " << c.step << ", kernel "
                                                  << (kernel ? kernel->name : "reference");
    }
  }
}

// Closed-form runs, where sine and cosine come from the rotation recurrence:
// runs that start anywhere up to the largest binade, with steps of every size,
// and runs through the zero crossings of sine and cosine, where the
// recurrence's absolute error bound leaves most doubt.
class RunDifferential : public ::testing::TestWithParam<int> {};

TEST_P(RunDifferential, EveryKernelEqualsTheReference) {
  const auto kernels = supported_kernels();

  std::mt19937_64 random(2000 + static_cast<std::uint64_t>(GetParam()));
  frame_source source(3000 + static_cast<std::uint64_t>(GetParam()));
  auto uniform = [&random](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
  const std::uint64_t total = frames_per_shard() / 2;
  std::vector<float> input, expected, actual;
  std::vector<rotation_stats> stats(kernels.size());

  for (std::uint64_t done = 0; done < total;) {
    // A start phase and a step; nice fractions of a turn hit zero crossings.
    const double turn = 6.283185307179586;
    double start, step;
    switch (random() % 5) {
      case 0: start = std::ldexp(uniform(1, 2), static_cast<int>(random() % 60) - 20); step = start * std::ldexp(uniform(1, 2), -10 - static_cast<int>(random() % 40)); break;
      case 1: start = turn * static_cast<double>(random() % 1000000) / 4; step = turn / static_cast<double>(1 + random() % 500); break;
      case 2: start = uniform(0, 1e5); step = turn * static_cast<double>(1 + random() % 7) / 125; break;
      case 3: start = std::ldexp(uniform(1, 2), 30 + static_cast<int>(random() % 14)); step = uniform(0, 1e4); break;
      default: start = std::ldexp(uniform(1, 2), 45 + static_cast<int>(random() % 975)); step = start * std::ldexp(uniform(1, 2), -12 - static_cast<int>(random() % 30)); break;
    }
    if (random() % 2) { start = -start; step = -step; }
    const phase_run run = closed_form_run(start, step);
    if (run.length < 64) continue;
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(run.length, 1000 + random() % 20000));

    input.resize(2 * n);
    expected.resize(2 * n);
    actual.resize(2 * n);
    // Half the runs hold only ordinary samples (zero, or finite and from
    // 2^-62 up), which the kernels check once per piece of a run.
    const bool ordinary_only = random() % 2 == 0;
    for (auto& v : input) {
      do {
        v = source.sample();
      } while (ordinary_only && !(v == 0 || (std::isfinite(v) && std::fabs(v) >= 0x1p-62f)));
    }
    for (std::size_t k = 0; k < n; ++k) {
      rotate_frame_reference(&expected[2 * k], start + static_cast<double>(k + 1) * run.increment, input[2 * k], input[2 * k + 1]);
    }
    for (std::size_t i = 0; i < kernels.size(); ++i) {
      const fp::sin_cos<double> turn = turn_factor(run.increment, kernels[i].width);
      run_recurrence fresh;
      kernels[i].rotate_run(input.data(), actual.data(), start, run.increment, n, turn.cos, turn.sin, fresh, stats[i]);
      for (std::size_t j = 0; j < actual.size(); ++j) {
        if (bits(actual[j]) != bits(expected[j])) {
          FAIL() << kernels[i].name << ": run from " << start << " by " << run.increment << ", frame " << j / 2 + 1
                 << " with samples (" << input[j & ~std::size_t{1}] << ", " << input[j | 1] << ") gives " << actual[j]
                 << " instead of " << expected[j];
        }
      }
    }
    done += n;
  }
  for (std::size_t i = 0; i < kernels.size(); ++i) {
    std::printf("%s: %llu frames in runs, %llu redone from exact phases, %llu recomputed by the reference model\n",
                kernels[i].name, static_cast<unsigned long long>(total), static_cast<unsigned long long>(stats[i].retried),
                static_cast<unsigned long long>(stats[i].recomputed));
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, RunDifferential, ::testing::Range(0, 8));

// `input`'s frames through the phase runs and each kernel in uneven pieces,
// as the frame loop's blocks may end anywhere, at every rate: the same bits
// and the same last phase as the reference.
void expect_blocks_equal_reference(const std::vector<float>& input, const std::string& what) {
  const std::size_t frames = input.size() / 2;
  for (double rate : rates) {
    const double step = compute_phase_step(rate);
    std::vector<float> expected = input;
    double expected_phase = 0.0;
    rotate_block_reference(expected.data(), frames, expected_phase, step);
    for (const vector_kernel* kernel : reference_and_supported_kernels()) {
      std::vector<float> actual(input.size());
      double phase = 0.0;
      for (std::size_t done = 0, piece = 1; done < frames; done += piece, piece = piece * 3 + 1) {
        piece = std::min(piece, frames - done);
        rotate_block(kernel, input.data() + 2 * done, actual.data() + 2 * done, piece, phase, step);
      }
      const std::string where = what + ", rate " + std::to_string(rate) + ", kernel " + (kernel ? kernel->name : "reference");
      EXPECT_TRUE(same_phase(phase, expected_phase)) << where;
      EXPECT_EQ(mismatches(actual, expected), 0u) << where;
    }
  }
}

// Whole blocks through the phase runs and each kernel, for every rate.
TEST(BlockRotation, EqualsReferenceForEveryRateAndWidth) {
  frame_source source(99);
  std::vector<float> input(2 * 20011);
  for (auto& v : input) v = source.sample();
  expect_blocks_equal_reference(input, "mixed samples");
}

// Recordings whose samples are all of one class (ordinary, tiny,
// any bits, a special sample every 100 frames, subnormal, NaN, infinity),
// and one that changes class every 700 frames, so that runs switch between
// their ways for ordinary samples and for any.
TEST(BlockRotation, EverySampleClassEqualsTheReferenceAtEveryRate) {
  const std::size_t frames = 9001;
  for (const auto& c : wavrot_test::sample_classes) {
    expect_blocks_equal_reference(wavrot_test::samples_of(c, frames, 7), std::string(c.name) + " samples");
  }
  std::vector<float> changing(2 * frames);
  wavrot_test::splitmix64 random{8};
  for (std::size_t k = 0; k < frames; k += 700) {
    const auto& c = wavrot_test::sample_classes[(k / 700) % wavrot_test::sample_classes.size()];
    wavrot_test::fill_samples(c, changing.data() + 2 * k, 2 * std::min<std::size_t>(700, frames - k), random);
  }
  expect_blocks_equal_reference(changing, "changing samples");
}

// A stream handed over in calls of few frames, as a GNU Radio block or a
// Python loop hands it: calls of every size from 1 to 2W + 1, and calls of
// random sizes alternating with a second stream through the same memory, as
// a rotator whose phase is set anew between calls, so that what one call
// leaves for the next is found, and lost, mid-stream. At every
// rate, from phase 0 and from one inside a long run, on samples of every
// class: the same bits and last phase as one whole call and as the reference.
TEST(BlockRotation, CallsOfEverySizeEqualOneWholeCall) {
  const std::size_t frames = 1500; // from phase 0 at rate 1, into runs of 320 frames and more
  std::mt19937_64 random(6000);
  for (const auto& sample_class : wavrot_test::sample_classes) {
    const std::vector<float> input = wavrot_test::samples_of(sample_class, frames, 11);
    for (double rate : rates) {
      const double step = compute_phase_step(rate);
      for (double start : {0.0, 1e5 + 0.25}) {
        const std::string stream = std::string(sample_class.name) + " samples, rate " + std::to_string(rate) +
                                   ", from " + std::to_string(start);
        std::vector<float> expected = input;
        double expected_phase = start;
        rotate_block_reference(expected.data(), frames, expected_phase, step);
        const double second_start = 3.0;
        std::vector<float> second_expected = input;
        double second_expected_phase = second_start;
        rotate_block_reference(second_expected.data(), frames, second_expected_phase, step);
        for (const auto& kernel : supported_kernels()) {
          // What every call below leaves for the next, whichever stream it turned.
          stream_memory memory;
          // The stream in calls of `size` frames, or of random sizes (0);
          // `other` turns a second stream between them.
          const auto in_calls = [&](std::size_t size, const auto& other) {
            std::vector<float> actual(input.size());
            double phase = start;
            for (std::size_t done = 0; done < frames;) {
              const std::size_t n = std::min(frames - done, size ? size : 1 + random() % 600);
              rotate_block(&kernel, input.data() + 2 * done, actual.data() + 2 * done, n, phase, step, memory);
              other();
              done += n;
            }
            const std::string where = stream + ", kernel " + kernel.name + ", calls of " +
                                      (size ? std::to_string(size) : std::string("random sizes"));
            EXPECT_TRUE(same_phase(phase, expected_phase)) << where;
            EXPECT_EQ(mismatches(actual, expected), 0u) << where;
          };
          const auto nothing = [] {};
          // A stream that meets the one before where it ended, with another
          // step, a frame a call: what that one left must not be taken for its own.
          const auto meet_with_another_step = [&] {
            const double other_step = compute_phase_step(rate * 3 + 0.5);
            std::vector<float> met = input, met_expected = input;
            double met_phase = expected_phase, met_expected_phase = expected_phase;
            rotate_block_reference(met_expected.data(), 64, met_expected_phase, other_step);
            for (std::size_t k = 0; k < 64; ++k) {
              rotate_block(&kernel, &input[2 * k], &met[2 * k], 1, met_phase, other_step, memory);
            }
            met.resize(128);
            met_expected.resize(128);
            EXPECT_TRUE(same_phase(met_phase, met_expected_phase)) << stream << ", kernel " << kernel.name << ", met";
            EXPECT_EQ(mismatches(met, met_expected), 0u) << stream << ", kernel " << kernel.name << ", met";
          };
          in_calls(frames, nothing);
          meet_with_another_step();
          for (std::size_t size = 1; size <= 2 * static_cast<std::size_t>(kernel.width) + 1; ++size) {
            in_calls(size, nothing);
            meet_with_another_step();
          }
          // The second stream: the same rate from another phase, as far as
          // it gets, against the reference.
          std::vector<float> second(input.size());
          double second_phase = second_start;
          std::size_t second_done = 0;
          in_calls(0, [&] {
            const std::size_t n = std::min(frames - second_done, 1 + random() % 9);
            rotate_block(&kernel, input.data() + 2 * second_done, second.data() + 2 * second_done, n, second_phase, step,
                         memory);
            second_done += n;
          });
          second.resize(2 * second_done);
          EXPECT_EQ(mismatches(second, std::vector<float>(second_expected.begin(), second_expected.begin() + 2 * second_done)), 0u)
              << stream << ", kernel " << kernel.name << ", the second stream";
        }
      }
    }
  }
}

} // namespace
