#pragma once
// What the block driver and the vector kernels of every instruction set
// share: the kernel's entry points and its counters.
#include <cstddef>
#include <cstdint>

namespace wavrot {

struct rotation_stats {
  std::uint64_t frames = 0;
  std::uint64_t retried = 0;        // frames the recurrence left in doubt, redone W at a time from exact phases
  std::uint64_t exact_products = 0; // frames with certain c and s whose products were done again in extended
  std::uint64_t recomputed = 0;     // every frame whose c and s, or whole rotation, the reference model computed
};

// Where a closed-form run's recurrence stands between two calls of
// rotate_run: the computed cos and sin of the next group's frames, and how
// many frames its piece may still take from its seed (0: a new seed).
struct run_recurrence {
  static constexpr int most_lanes = 8;
  double cos[most_lanes] = {};
  double sin[most_lanes] = {};
  std::size_t piece_left = 0;
};

struct vector_kernel {
  const char* name;
  int width; // frames per vector
  // Rotates n frames from `in` to `out` (separate buffers) with the given
  // phases, counting the frames that needed more work in `stats`.
  void (*rotate_phases)(const float* in, float* out, const double* phases, std::size_t n, rotation_stats& stats);
  // The same for n frames of a closed-form run: frame j (from 1) has the
  // phase `phase` + j·increment. (turn_cos, turn_sin) is
  // e^{i·width·increment}, the reference's turn_factor(increment, width).
  // `recurrence` goes on from the call before on the same run, stream and
  // kernel, or starts with a piece_left of 0.
  void (*rotate_run)(const float* in, float* out, double phase, double increment, std::size_t n, double turn_cos,
                     double turn_sin, run_recurrence& recurrence, rotation_stats& stats);
  // The same for n frames all turned by the single c and s.
  void (*rotate_fixed)(const float* in, float* out, std::size_t n, float c, float s, rotation_stats& stats);
  // For streams that come a few frames at a time: the single c and s of
  // frames 1 .. n of a closed-form run (n a multiple of width; phase,
  // increment and turn as for rotate_run), each the reference's, and n
  // frames turned each by its own such c and s.
  void (*run_turns)(double phase, double increment, std::size_t n, double turn_cos, double turn_sin, float* cos_single,
                    float* sin_single, rotation_stats& stats);
  void (*rotate_by_turns)(const float* in, float* out, const float* cos_single, const float* sin_single, std::size_t n,
                          rotation_stats& stats);
};

} // namespace wavrot
