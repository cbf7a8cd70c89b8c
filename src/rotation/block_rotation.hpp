#pragma once
// Block rotation with a vector kernel, equal to the reference model on every
// frame.
#include "rotation/kernel_interface.hpp"
#include "rotation/stream_memory.hpp"

#include <cstddef>

namespace wavrot {

// Rotates `frames` interleaved (a, b) pairs from `in` to `out` (separate
// buffers) exactly as rotate_block_reference does; `kernel` null means the
// reference itself. What the call finds out about the stream is kept in
// `memory` for the next call on it, which then goes on without finding it
// again; a memory found to be another stream's is simply not used.
void rotate_block(const vector_kernel* kernel, const float* in, float* out, std::size_t frames, double& phase,
                  double phase_step, stream_memory& memory, rotation_stats* stats = nullptr);
// The same for a call on its own, with a fresh memory.
void rotate_block(const vector_kernel* kernel, const float* in, float* out, std::size_t frames, double& phase,
                  double phase_step, rotation_stats* stats = nullptr);

} // namespace wavrot
