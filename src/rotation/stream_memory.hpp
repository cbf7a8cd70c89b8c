#pragma once
// What one call of the block driver leaves for the next on the same stream:
// a speed choice, on which the bits do not depend. Each stream rotator owns
// one, so that no state is shared between streams or threads.
#include "rotation/common/sin_cos.hpp"
#include "rotation/kernel_interface.hpp"
#include "rotation/phase_run.hpp"
#include "rotation/reference/reference_model.hpp"

#include <bit>
#include <cstddef>
#include <cstdint>

namespace wavrot {

// The recurrence's turn factor e^{i·width·d}, kept while d and the width
// stay the same. width·d is exact, as turn_factor needs: width is a power of
// two, and a run long enough for the recurrence stays inside one binade,
// which keeps shortest_recurrence_run·|d|, more than width·|d|, finite.
struct group_turn {
  std::uint64_t increment_bits = 0;
  int width = 0;
  fp::sin_cos<double> factor = {0.0, 0.0};

  void set(double d, int group_width) {
    if (std::bit_cast<std::uint64_t>(d) == increment_bits && group_width == width) return;
    factor = reference::turn_factor(d, group_width);
    increment_bits = std::bit_cast<std::uint64_t>(d);
    width = group_width;
  }
};

// How many turns are computed ahead at once: one piece of the recurrence.
inline constexpr std::size_t turns_ahead = 512;

// Where the last call left its stream, so that the next call on the same
// stream goes on without what a call finds from scratch: the
// rest of the closed-form run it was in (four extended advances to find),
// the turn factor of that run (two extended sines and cosines), where its
// recurrence stands (a vector sine and cosine to seed anew), the c and s
// of the run's next frames, computed ahead for streams that come a few
// frames at a time, or the one c and s of a phase that stays put. A stream
// is its phase and step, bit for bit: the phases that follow depend on
// nothing else, so what was found for one stream holds for any other there.
struct stream_memory {
  std::uint64_t phase_bits = 0;
  std::uint64_t step_bits = 0;
  bool in_run = false;
  phase_run run; // what is left of it after the phase
  group_turn turn;
  // Turns ahead, frames next .. count - 1 of them, and the phase of the
  // frame before the first.
  std::uint64_t turns_phase_bits = 0;
  std::uint64_t turns_step_bits = 0;
  double turns_start = 0.0;
  double turns_increment = 0.0;
  std::size_t next_turn = 0;
  std::size_t turn_count = 0;
  float cos_ahead[turns_ahead] = {};
  float sin_ahead[turns_ahead] = {};
  // The recurrence of the last run taken by rotate_run, and the phase,
  // step, increment and kernel width it goes on from.
  run_recurrence recurrence;
  std::uint64_t recurrence_phase_bits = 0;
  std::uint64_t recurrence_step_bits = 0;
  std::uint64_t recurrence_increment_bits = 0;
  int recurrence_width = 0;
  // A phase that stays put, and its c and s.
  bool stays = false;
  std::uint64_t stays_phase_bits = 0;
  std::uint64_t stays_step_bits = 0;
  fp::sin_cos<float> stays_turn = {0.0f, 0.0f};

  static bool same(std::uint64_t bits, double value) { return std::bit_cast<std::uint64_t>(value) == bits; }
  bool continues_run(double phase, double step) const {
    return in_run && same(phase_bits, phase) && same(step_bits, step);
  }
  bool has_turns(double phase, double step) const {
    return next_turn < turn_count && same(turns_phase_bits, phase) && same(turns_step_bits, step);
  }
  bool recurrence_goes_on(double phase, double step, double increment, int width) const {
    return same(recurrence_phase_bits, phase) && same(recurrence_step_bits, step) &&
           same(recurrence_increment_bits, increment) && recurrence_width == width;
  }
  bool stays_at(double phase, double step) const {
    return stays && same(stays_phase_bits, phase) && same(stays_step_bits, step);
  }
};

} // namespace wavrot
