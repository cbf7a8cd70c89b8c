#include "phase_run.hpp"

#include "reference_model.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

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
// the binade's top, where the rounding depends on the step alone.
std::uint64_t steps_inside(double phase, double phase_step, double increment) {
  const binade b = binade_of(phase);
  const long double room = static_cast<long double>(b.top) - b.spacing - std::fabs(phase_step) - std::fabs(phase);
  if (room < 0) return 0;
  if (increment == 0.0) return std::numeric_limits<std::uint64_t>::max();
  const long double count = std::floor(room / std::fabs(static_cast<long double>(increment)));
  // A step is taken from each of p, p + d, ..., p + (count)·d: count + 1 of
  // them. One is kept in hand against rounding in the quotient.
  if (count >= 0x1p62L) return std::uint64_t{1} << 62;
  return static_cast<std::uint64_t>(count);
}

} // namespace

phase_run closed_form_run(double phase, double phase_step) {
  // A rate of zero: +0 plus a zero of either sign stays +0 for good.
  if (phase == 0.0 && phase_step == 0.0 && !std::signbit(phase)) {
    return {0.0, std::numeric_limits<std::uint64_t>::max()};
  }
  if (!std::isfinite(phase) || !std::isfinite(phase_step) || phase == 0.0 || phase_step == 0.0 ||
      std::signbit(phase) != std::signbit(phase_step)) {
    return {};
  }
  const double next = advance_phase(phase, phase_step);
  const double after = advance_phase(next, phase_step);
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
      phase = advance_phase(phase, phase_step);
      phases[i++] = phase;
      continue;
    }
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(run.length, n - i));
    // j·d and p + j·d are exact (multiples of the grid inside the binade);
    // j counts in double, exact below 2^53, so the loop vectorizes.
    const double start = phase;
    double j = 1.0;
    for (std::size_t k = 0; k < count; ++k, j += 1.0) phases[i + k] = start + j * run.increment;
    i += count;
    phase = phases[i - 1];
  }
}

} // namespace wavrot
