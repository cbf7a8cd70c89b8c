// The model as the tool computes it (the extended format in integer
// arithmetic, cosine and sine correctly rounded) against the same model in
// x87 long double with the C library's cosl and sinl, frame by frame: on
// frames of random, special and adversarial phases and samples, and along
// the running phase of random rates. The two may differ only where the
// library's extended result is not correctly rounded and that changes a
// single; each such frame is shown.
#include "bits.hpp"
#include "extended_operands.hpp"
#include "extended_value.hpp"
#include "frame_source.hpp"
#include "rotation/reference/reference_model.hpp"
#include "rotation/reference/extended_sincos.hpp"
#include "shards.hpp"
#include "x87_model.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>

namespace {

#ifdef WAVROT_HAS_X87_MODEL

using wavrot_test::bits;
using wavrot_test::frames_per_shard;
namespace x87_model = wavrot_test::x87_model;

struct oracle_counts {
  std::uint64_t frames = 0, phases = 0, steps = 0;
  std::uint64_t differing = 0;   // frames whose output differs
  std::uint64_t unexplained = 0; // ... although the library's cosl and sinl were correctly rounded there
};

// One frame through both models; a difference is shown and must come from
// the library's cosine or sine.
void compare_frame(double phase, float a, float b, oracle_counts& counts) {
  float ours[2], old[2];
  wavrot::reference::rotate_frame_reference(ours, phase, a, b);
  x87_model::rotate_frame(old, phase, a, b);
  ++counts.frames;
  if (bits(ours[0]) == bits(old[0]) && bits(ours[1]) == bits(old[1])) return;
  ++counts.differing;
  const auto exact = wavrot::reference::sincos_extended(phase);
  const long double library_cos = x87_model::cosine(phase), library_sin = x87_model::sine(phase);
  const bool library_misrounded = wavrot_test::result(library_cos) != exact.cos || wavrot_test::result(library_sin) != exact.sin;
  counts.unexplained += !library_misrounded;
  std::printf("phase %a, samples %08x %08x: %08x %08x, x87 model %08x %08x; cosl %La, sinl %La, correctly rounded "
              "%La, %La\n",
              phase, bits(a), bits(b), bits(ours[0]), bits(ours[1]), bits(old[0]), bits(old[1]), library_cos,
              library_sin, wavrot_test::long_double_of(exact.cos), wavrot_test::long_double_of(exact.sin));
}

class X87Oracle : public ::testing::TestWithParam<int> {};

TEST_P(X87Oracle, FramesDifferOnlyWhereTheLibraryMisrounds) {
  wavrot_test::frame_source source(7000 + static_cast<std::uint64_t>(GetParam()));
  std::mt19937_64 random(8000 + static_cast<std::uint64_t>(GetParam()));
  const std::uint64_t total = frames_per_shard();
  oracle_counts counts;
  while (counts.frames < total) {
    // Frames of any phase.
    for (int k = 0; k < 4096; ++k) compare_frame(source.phase(), source.sample(), source.sample(), counts);
    // The running phase of a rate: a plain number, or any double.
    const double rate = random() % 2 ? std::ldexp(std::uniform_real_distribution<double>(-1, 1)(random),
                                                  static_cast<int>(random() % 80) - 40)
                                     : source.phase();
    const double step = wavrot::reference::compute_phase_step(rate);
    ++counts.steps;
    ASSERT_EQ(bits(step), bits(x87_model::compute_phase_step(rate))) << std::hexfloat << "rate " << rate;
    double phase = random() % 4 == 0 ? source.phase() : 0.0;
    for (int k = 0; k < 4096; ++k) {
      const double next = wavrot::reference::advance_phase(phase, step);
      ++counts.phases;
      ASSERT_EQ(bits(next), bits(x87_model::advance_phase(phase, step))) << std::hexfloat << phase << " + " << step;
      phase = next;
      compare_frame(phase, source.sample(), source.sample(), counts);
    }
  }
  std::printf("%llu frames, %llu phase advances, %llu phase steps: %llu frames differ from the x87 model, %llu of "
              "them where the library's cosl and sinl were correctly rounded\n",
              static_cast<unsigned long long>(counts.frames), static_cast<unsigned long long>(counts.phases),
              static_cast<unsigned long long>(counts.steps), static_cast<unsigned long long>(counts.differing),
              static_cast<unsigned long long>(counts.unexplained));
  EXPECT_EQ(counts.unexplained, 0u);
}

INSTANTIATE_TEST_SUITE_P(Shards, X87Oracle, ::testing::Range(0, 8));

#else

TEST(X87Oracle, NeedsX87) { GTEST_SKIP() << "the x87 long double model exists on x86-64 only"; }

#endif

} // namespace
