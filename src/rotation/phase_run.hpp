#pragma once
// Phases of many frames at once. Inside one binade the running sum moves on a
// fixed grid, so adding the step (rounded to extended, then to double) adds
// the same multiple of the grid spacing every time: the phases of such a run
// are p + j·d, exact in double. Only near binade boundaries, for a stalled
// start and for non-finite phases is the exact per-frame sum needed.
#include <cstddef>
#include <cstdint>

namespace wavrot {

struct phase_run {
  double increment = 0.0;      // d
  std::uint64_t length = 0;    // phases p + j·d for j = 1 .. length are exact
};

// The closed-form run that starts after `phase`; length 0 when the next
// phase must be found by the exact sum.
phase_run closed_form_run(double phase, double phase_step);

// The same, given the next two phases, `next` = advance_phase(phase,
// phase_step) and `after` = advance_phase(next, phase_step).
phase_run closed_form_run(double phase, double phase_step, double next, double after);

// Fills the phases p + j·d of frames j = 1 .. n of a closed-form run from
// `phase` (n at most its length), and leaves `phase` at the last of them.
void fill_run_phases(double* phases, std::size_t n, double& phase, double increment);

// Fills the phases of the next n frames, equal to n exact advances of
// `phase`, and leaves `phase` at the last of them.
void fill_phases(double* phases, std::size_t n, double& phase, double phase_step);

} // namespace wavrot
