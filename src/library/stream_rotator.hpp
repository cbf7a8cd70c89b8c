#pragma once
// One stream's rotation, carried from call to call: its step and its running
// phase. The tool's frame loop and the C interface both rotate through it,
// so that the numeric code is the block driver's alone.
#include "rotation/block_rotation.hpp"
#include "rotation/kernel_interface.hpp"

#include <cstddef>
#include <cstdint>

namespace wavrot {

// Whether a buffer may be handed to the block driver as floats.
inline bool float_aligned(const void* p) { return reinterpret_cast<std::uintptr_t>(p) % alignof(float) == 0; }

class stream_rotator {
 public:
  explicit stream_rotator(double phase_step) : phase_step_(phase_step) {}

  double phase_step() const { return phase_step_; }
  void set_phase_step(double phase_step) { phase_step_ = phase_step; }
  // The phase of the last frame rotated, +0.0 before the first.
  double phase() const { return phase_; }
  void set_phase(double phase) { phase_ = phase; }

  // Separate buffers aligned to float: straight to the block driver.
  void rotate(const vector_kernel* kernel, const float* in, float* out, std::size_t frames) {
    rotate_block(kernel, in, out, frames, phase_, phase_step_, memory_);
  }
  // Buffers of any alignment, or one buffer in place (in == out): through a
  // small scratch buffer on the stack, a chunk at a time. Any other overlap
  // is the caller's to refuse.
  void rotate_through_scratch(const vector_kernel* kernel, const void* in, void* out, std::size_t frames);

 private:
  double phase_step_;
  double phase_ = +0.0;
  // What each call leaves for the next, so that a stream in short calls is
  // as fast as one in long ones; a phase or step set anew simply misses it.
  stream_memory memory_;
};

} // namespace wavrot
