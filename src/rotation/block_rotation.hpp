#pragma once
// Block rotation with a vector kernel, equal to the reference model on every
// frame.
#include "rotation/kernel_interface.hpp"

#include <cstddef>

namespace wavrot {

// Rotates `frames` interleaved (a, b) pairs from `in` to `out` (separate
// buffers) exactly as rotate_block_reference does; `kernel` null means the
// reference itself.
void rotate_block(const vector_kernel* kernel, const float* in, float* out, std::size_t frames, double& phase,
                  double phase_step, rotation_stats* stats = nullptr);

} // namespace wavrot
