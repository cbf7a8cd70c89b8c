#pragma once
// What the block driver and the vector kernels of every instruction set
// share: the kernel's entry points, its counters, and where tiny phases end.
#include <cstddef>
#include <cstdint>

namespace wavrot {

// Phases below this in magnitude are tiny: their cosine rounds to 1 and their
// sine to the single nearest the phase itself (proof in vector/lanes.hpp).
inline constexpr double largest_tiny_phase = 0x1p-26;

struct rotation_stats {
  std::uint64_t frames = 0;
  std::uint64_t retried = 0;        // frames of groups the recurrence left in doubt, redone from exact phases
  std::uint64_t exact_products = 0; // frames with certain c and s whose products were done again in extended
  std::uint64_t recomputed = 0;     // frames computed by the reference model
};

struct vector_kernel {
  const char* name;
  int width; // frames per vector
  // Rotates n frames from `in` to `out` (separate buffers) with the given
  // phases, counting the frames that needed more work in `stats`.
  void (*rotate)(const float* in, float* out, const double* phases, std::size_t n, rotation_stats& stats);
  // The same for n frames of a closed-form run: frame j (from 1) has the
  // phase `phase` + j·increment. (w_cos, w_sin) is e^{i·width·increment}.
  void (*rotate_run)(const float* in, float* out, double phase, double increment, std::size_t n, double w_cos,
                     double w_sin, rotation_stats& stats);
  // The same for n frames all turned by the single c and s.
  void (*rotate_fixed)(const float* in, float* out, std::size_t n, float c, float s, rotation_stats& stats);
};

} // namespace wavrot
