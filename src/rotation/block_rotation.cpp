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

// Calls with fewer frames left than this, inside a run long enough for the
// recurrence, take the frames' c and s from turns computed ahead
// (stream_memory) instead of a recurrence of their own, whose seed, a vector
// sine and cosine, would cost them more than the frames: a speed choice, on
// which the bits do not depend. Longer calls go faster by the recurrence.
constexpr std::size_t short_call = 64;

} // namespace

void rotate_block(const vector_kernel* kernel, const float* in, float* out, std::size_t frames, double& phase,
                  double phase_step, rotation_stats* stats) {
  stream_memory memory;
  rotate_block(kernel, in, out, frames, phase, phase_step, memory, stats);
}

void rotate_block(const vector_kernel* kernel, const float* in, float* out, std::size_t frames, double& phase,
                  double phase_step, stream_memory& memory, rotation_stats* stats) {
  if (kernel == nullptr) {
    std::copy(in, in + 2 * frames, out);
    reference::rotate_block_reference(out, frames, phase, phase_step);
    if (stats) {
      stats->frames += frames;
      stats->recomputed += frames;
    }
    return;
  }
  // Long closed-form runs go to the recurrence; the rest takes the exact
  // per-frame phases through a small buffer that stays in the cache.
  double phases[phase_chunk];
  rotation_stats counts;
  // The run the phase is in, when known: what is left of it from here.
  bool in_run = memory.continues_run(phase, phase_step);
  phase_run run = memory.run;
  for (std::size_t done = 0; done < frames;) {
    const std::size_t left = frames - done;
    if (memory.has_turns(phase, phase_step)) {
      const std::size_t n = std::min(left, memory.turn_count - memory.next_turn);
      kernel->rotate_by_turns(in + 2 * done, out + 2 * done, memory.cos_ahead + memory.next_turn,
                              memory.sin_ahead + memory.next_turn, n, counts);
      memory.next_turn += n;
      // Exact inside the run, as every p + j·d.
      phase = memory.turns_start + static_cast<double>(memory.next_turn) * memory.turns_increment;
      memory.turns_phase_bits = std::bit_cast<std::uint64_t>(phase);
      if (in_run) run.length -= n;
      in_run = in_run && run.length > 0;
      done += n;
      continue;
    }
    if (memory.stays_at(phase, phase_step)) {
      kernel->rotate_fixed(in + 2 * done, out + 2 * done, left, memory.stays_turn.cos, memory.stays_turn.sin, counts);
      break;
    }
    if (!in_run) {
      const double next = reference::advance_phase(phase, phase_step);
      const double after = reference::advance_phase(next, phase_step);
      // From a phase that stays put, or the step before one, every frame
      // left has the same phase: it is turned by one c and s, computed once.
      if (std::bit_cast<std::uint64_t>(after) == std::bit_cast<std::uint64_t>(next)) {
        phase = next;
        memory.stays = true;
        memory.stays_phase_bits = std::bit_cast<std::uint64_t>(phase);
        memory.stays_step_bits = std::bit_cast<std::uint64_t>(phase_step);
        memory.stays_turn = reference::sincos_single(phase);
        kernel->rotate_fixed(in + 2 * done, out + 2 * done, left, memory.stays_turn.cos, memory.stays_turn.sin, counts);
        break;
      }
      // A run's phases stay inside its binade, so they stay finite.
      run = closed_form_run(phase, phase_step, next, after);
    }
    std::size_t n;
    // Tiny phases (a whole run lies in one binade, so all of its phases are
    // tiny or none) have a closed form per frame that beats the recurrence.
    if (run.length >= shortest_recurrence_run && !(std::fabs(phase) < kernel_tiny_phase)) {
      memory.turn.set(run.increment, kernel->width);
      const double turn_cos = memory.turn.factor.cos, turn_sin = memory.turn.factor.sin;
      if (left < short_call) {
        // A few frames of a long run: its next turns, for this call and the next ones.
        const std::size_t width = static_cast<std::size_t>(kernel->width);
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(run.length, turns_ahead)) / width * width;
        kernel->run_turns(phase, run.increment, count, turn_cos, turn_sin, memory.cos_ahead, memory.sin_ahead, counts);
        memory.turns_phase_bits = std::bit_cast<std::uint64_t>(phase);
        memory.turns_step_bits = std::bit_cast<std::uint64_t>(phase_step);
        memory.turns_start = phase;
        memory.turns_increment = run.increment;
        memory.next_turn = 0;
        memory.turn_count = count;
        in_run = true;
        continue;
      }
      n = static_cast<std::size_t>(std::min<std::uint64_t>(run.length, left));
      if (!memory.recurrence_goes_on(phase, phase_step, run.increment, kernel->width)) {
        memory.recurrence.piece_left = 0;
      }
      kernel->rotate_run(in + 2 * done, out + 2 * done, phase, run.increment, n, turn_cos, turn_sin, memory.recurrence,
                         counts);
      phase += static_cast<double>(n) * run.increment; // exact inside the run
      memory.recurrence_phase_bits = std::bit_cast<std::uint64_t>(phase);
      memory.recurrence_step_bits = std::bit_cast<std::uint64_t>(phase_step);
      memory.recurrence_increment_bits = std::bit_cast<std::uint64_t>(run.increment);
      memory.recurrence_width = kernel->width;
    } else {
      n = std::min(phase_chunk, left);
      if (run.length >= n) {
        fill_run_phases(phases, n, phase, run.increment);
      } else {
        fill_phases(phases, n, phase, phase_step);
        run = {};
      }
      kernel->rotate_phases(in + 2 * done, out + 2 * done, phases, n, counts);
    }
    run.length = run.length > n ? run.length - n : 0;
    // A run that moves the phase: one of increment 0 stays put, found above.
    in_run = run.length > 0 && run.increment != 0.0;
    done += n;
  }
  memory.phase_bits = std::bit_cast<std::uint64_t>(phase);
  memory.step_bits = std::bit_cast<std::uint64_t>(phase_step);
  memory.in_run = in_run;
  memory.run = run;
  if (stats) {
    stats->frames += frames;
    stats->retried += counts.retried;
    stats->exact_products += counts.exact_products;
    stats->recomputed += counts.recomputed;
  }
}

} // namespace wavrot
