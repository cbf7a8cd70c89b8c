#include "block_rotation.hpp"

#include "phase_run.hpp"
#include "rotation/reference/reference_model.hpp"
#include "rotation/reference/extended_sincos.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace wavrot {

namespace {

// Runs shorter than this take the per-frame phases: the rotation's setup
// (an extended cosine and sine) would cost more than it saves.
constexpr std::uint64_t shortest_recurrence_run = 256;

// e^{i·width·d}, from the reference's sine and cosine rounded to double;
// kept while d stays the same. width·d is exact: a run long enough for the
// recurrence keeps 256·|d| below the largest double.
struct group_turn {
  double increment = std::numeric_limits<double>::quiet_NaN();
  double cos_part = 0.0;
  double sin_part = 0.0;

  void set(double d, int width) {
    if (d == increment) return;
    const extended_sin_cos turn = sincos_extended(static_cast<double>(width) * d);
    increment = d;
    cos_part = to_double(turn.cos);
    sin_part = to_double(turn.sin);
  }
};

// Whether the next step leaves the phase exactly as it is. Then it stays so
// for good: a rate of zero, a step below half a spacing of the phase, or a
// phase that is infinite or NaN.
bool stays_put(double phase, double phase_step) {
  return std::bit_cast<std::uint64_t>(advance_phase(phase, phase_step)) == std::bit_cast<std::uint64_t>(phase);
}

} // namespace

void rotate_block(const vector_kernel* kernel, const float* in, float* out, std::size_t frames, double& phase,
                  double phase_step, rotation_stats* stats) {
  if (kernel == nullptr) {
    std::copy(in, in + 2 * frames, out);
    rotate_block_reference(out, frames, phase, phase_step);
    if (stats) stats->frames += frames;
    return;
  }
  // Long closed-form runs go to the recurrence; the rest takes the exact
  // per-frame phases through a small buffer that stays in the cache.
  constexpr std::size_t chunk = 1024;
  double phases[chunk];
  group_turn turn;
  rotation_stats counts;
  for (std::size_t done = 0; done < frames;) {
    const std::size_t left = frames - done;
    // From a phase that stays put, or the step before one, every frame left
    // has the same phase.
    const double next = advance_phase(phase, phase_step);
    if (stays_put(next, phase_step)) {
      phase = next;
      // Every remaining frame is turned by the same c and s, computed once.
      const single_cos_sin t = cos_sin_single(phase);
      kernel->rotate_fixed(in + 2 * done, out + 2 * done, left, t.cos, t.sin, counts);
      break;
    }
    // A run's phases stay inside its binade, so they stay finite.
    const phase_run run = closed_form_run(phase, phase_step);
    std::size_t n;
    // Tiny phases (a whole run lies in one binade, so all of its phases are
    // tiny or none) have a closed form per frame that beats the recurrence.
    if (run.length >= shortest_recurrence_run && !(std::fabs(phase) < largest_tiny_phase)) {
      n = static_cast<std::size_t>(std::min<std::uint64_t>(run.length, left));
      turn.set(run.increment, kernel->width);
      kernel->rotate_run(in + 2 * done, out + 2 * done, phase, run.increment, n, turn.cos_part, turn.sin_part,
                         counts);
      phase += static_cast<double>(n) * run.increment; // exact inside the run
    } else {
      n = std::min(chunk, left);
      fill_phases(phases, n, phase, phase_step);
      kernel->rotate(in + 2 * done, out + 2 * done, phases, n, counts);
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
