#include "block_rotation.hpp"

#include "rotation/common/sin_cos.hpp"
#include "rotation/phase_run.hpp"
#include "rotation/reference/reference_model.hpp"
#include "rotation/vector/tiny_phase.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace wavrot {

namespace {

// Runs shorter than this take the per-frame phases: the rotation's setup
// (an extended cosine and sine) would cost more than it saves.
constexpr std::uint64_t shortest_recurrence_run = 256;

// Frames whose exact phases are filled at once outside such runs: a speed
// choice, on which the bits do not depend. The phases (8 KiB) stay in the
// first-level cache from fill_phases to the kernel.
constexpr std::size_t phase_chunk = 1024;

// The recurrence's turn factor e^{i·width·d}, kept while d stays the same.
// width·d is exact, as turn_factor needs: width is a power of two, and a run
// long enough for the recurrence stays inside one binade, which keeps
// shortest_recurrence_run·|d|, more than width·|d|, finite.
struct group_turn {
  double increment = std::numeric_limits<double>::quiet_NaN();
  fp::sin_cos<double> factor = {0.0, 0.0};

  void set(double d, int width) {
    if (d == increment) return;
    factor = reference::turn_factor(d, width);
    increment = d;
  }
};

// Whether the next step leaves the phase exactly as it is. Then it stays so
// for good: a rate of zero, a step below half a spacing of the phase, or a
// phase that is infinite or NaN.
bool stays_put(double phase, double phase_step) {
  return std::bit_cast<std::uint64_t>(reference::advance_phase(phase, phase_step)) == std::bit_cast<std::uint64_t>(phase);
}

} // namespace

void rotate_block(const vector_kernel* kernel, const float* in, float* out, std::size_t frames, double& phase,
                  double phase_step, rotation_stats* stats) {
  if (kernel == nullptr) {
    std::copy(in, in + 2 * frames, out);
    reference::rotate_block_reference(out, frames, phase, phase_step);
    if (stats) stats->frames += frames;
    return;
  }
  // Long closed-form runs go to the recurrence; the rest takes the exact
  // per-frame phases through a small buffer that stays in the cache.
  double phases[phase_chunk];
  group_turn turn;
  rotation_stats counts;
  for (std::size_t done = 0; done < frames;) {
    const std::size_t left = frames - done;
    // From a phase that stays put, or the step before one, every frame left
    // has the same phase.
    const double next = reference::advance_phase(phase, phase_step);
    if (stays_put(next, phase_step)) {
      phase = next;
      // Every remaining frame is turned by the same c and s, computed once.
      const fp::sin_cos<float> t = reference::sincos_single(phase);
      kernel->rotate_fixed(in + 2 * done, out + 2 * done, left, t.cos, t.sin, counts);
      break;
    }
    // A run's phases stay inside its binade, so they stay finite.
    const phase_run run = closed_form_run(phase, phase_step);
    std::size_t n;
    // Tiny phases (a whole run lies in one binade, so all of its phases are
    // tiny or none) have a closed form per frame that beats the recurrence.
    if (run.length >= shortest_recurrence_run && !(std::fabs(phase) < kernel_tiny_phase)) {
      n = static_cast<std::size_t>(std::min<std::uint64_t>(run.length, left));
      turn.set(run.increment, kernel->width);
      kernel->rotate_run(in + 2 * done, out + 2 * done, phase, run.increment, n, turn.factor.cos, turn.factor.sin,
                         counts);
      phase += static_cast<double>(n) * run.increment; // exact inside the run
    } else {
      n = std::min(phase_chunk, left);
      fill_phases(phases, n, phase, phase_step);
      kernel->rotate_phases(in + 2 * done, out + 2 * done, phases, n, counts);
    }
    done += n;
  }
  if (stats) {
    stats->frames += frames;
    stats->retried += counts.retried;
    stats->exact_products += counts.exact_products;
    stats->recomputed += counts.recomputed;
  }
}

} // namespace wavrot
