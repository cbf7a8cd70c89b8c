#include "phase_run.hpp"

#include "rotation/reference/reference_model.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>

namespace wavrot {
namespace {

// The binade that holds |x|: its upper end and the spacing of doubles in it.
// Subnormals and the lowest normal binade share one spacing, and sums there
// are exact, so they count as one binade.
struct binade {
  double top;
  double spacing;
};

binade binade_of(double x) {
  // From the biased exponent e of a finite double: the binade is
  // [2^(e-1023), 2^(e-1022)) with spacing 2^(e-1075), a subnormal when e < 53.
  const std::uint64_t e = (std::bit_cast<std::uint64_t>(x) >> 52) & 0x7FF;
  if (e <= 1) return {0x1p-1021, 0x1p-1074};
  const double top = std::bit_cast<double>((e + 1) << 52); // infinity for the last binade
  const double spacing = std::bit_cast<double>(e > 52 ? (e - 52) << 52 : std::uint64_t{1} << (e - 1));
  return {top, spacing};
}

bool same_binade(double x, double y) { return binade_of(x).top == binade_of(y).top; }

// How many steps from |phase| keep the exact sum at least one spacing below
// the binade's top, where the rounding depends on the step alone. Counted in
// units of the spacing, in which the top is 2^53 (infinity's binade
// included: its top would be 2^1024), the phase and the increment are whole
// numbers (divisions by a power of two, exact) and the step is rounded up.
std::uint64_t steps_inside(double phase, double phase_step, double increment) {
  const binade b = binade_of(phase);
  const double step = std::fabs(phase_step);
  if (!(step < b.top)) return 0;
  constexpr std::int64_t top_units = std::int64_t{1} << 53;
  const auto phase_units = static_cast<std::int64_t>(std::fabs(phase) / b.spacing);
  // A step too small for the quotient to stay above zero still counts one unit.
  const auto step_units = step == 0.0 ? 0 : std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(step / b.spacing)));
  const std::int64_t room = top_units - 1 - step_units - phase_units;
  if (room < 0) return 0;
  if (increment == 0.0) return std::numeric_limits<std::uint64_t>::max();
  // Steps from p, p + d, ..., p + (count - 1)·d keep their sums inside, and
  // one more: count + 1 of them, one kept in hand.
  return static_cast<std::uint64_t>(room / static_cast<std::int64_t>(std::fabs(increment) / b.spacing));
}

// The run of a phase and step that tell it without advancing: a rate of zero
// from +0 (+0 plus a zero of either sign stays +0 for good), or none at all
// for phases or steps that are not finite, zero or of opposite signs.
std::optional<phase_run> run_without_advances(double phase, double phase_step) {
  if (phase == 0.0 && phase_step == 0.0 && !std::signbit(phase)) {
    return phase_run{0.0, std::numeric_limits<std::uint64_t>::max()};
  }
  if (!std::isfinite(phase) || !std::isfinite(phase_step) || phase == 0.0 || phase_step == 0.0 ||
      std::signbit(phase) != std::signbit(phase_step)) {
    return phase_run{};
  }
  return std::nullopt;
}

} // namespace

phase_run closed_form_run(double phase, double phase_step) {
  if (const auto run = run_without_advances(phase, phase_step)) return *run;
  const double next = reference::advance_phase(phase, phase_step);
  return closed_form_run(phase, phase_step, next, reference::advance_phase(next, phase_step));
}

phase_run closed_form_run(double phase, double phase_step, double next, double after) {
  if (const auto run = run_without_advances(phase, phase_step)) return *run;
  if (!same_binade(phase, next) || !same_binade(next, after)) return {};
  // Both steps inside the binade and of the same size: the grid has settled
  // (a tie can change the first step once, never later ones).
  const double increment = next - phase;
  if (after - next != increment) return {};
  return {increment, steps_inside(phase, phase_step, increment)};
}

void fill_phases(double* phases, std::size_t n, double& phase, double phase_step) {
  std::size_t i = 0;
  while (i < n) {
    const phase_run run = closed_form_run(phase, phase_step);
    if (run.length == 0) {
      phase = reference::advance_phase(phase, phase_step);
      phases[i++] = phase;
      continue;
    }
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(run.length, n - i));
    fill_run_phases(phases + i, count, phase, run.increment);
    i += count;
  }
}

void fill_run_phases(double* phases, std::size_t n, double& phase, double increment) {
  if (n == 0) return;
  // j·d and p + j·d are exact (multiples of the grid inside the binade);
  // j counts in double, exact below 2^53, in four independent counters so
  // that the additions need not wait for one another.
  const double start = phase;
  double j[4] = {1.0, 2.0, 3.0, 4.0};
  std::size_t k = 0;
  for (; k + 4 <= n; k += 4) {
    for (int l = 0; l < 4; ++l) {
      phases[k + static_cast<std::size_t>(l)] = start + j[l] * increment;
      j[l] += 4.0;
    }
  }
  for (; k < n; ++k) phases[k] = start + static_cast<double>(k + 1) * increment;
  phase = phases[n - 1];
}

} // namespace wavrot
