#include "stream_rotator.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace wavrot {

namespace {

// Frames a chunk: 8 KiB of samples each way on the stack, and at least the
// 256 frames from which the block driver takes a closed-form run's recurrence.
constexpr std::size_t scratch_frames = 1024;
constexpr std::size_t frame_bytes = 2 * sizeof(float);

} // namespace

void stream_rotator::rotate_through_scratch(const vector_kernel* kernel, const void* in, void* out,
                                            std::size_t frames) {
  float samples[2 * scratch_frames];
  float rotated[2 * scratch_frames];
  const auto* from = static_cast<const unsigned char*>(in);
  auto* to = static_cast<unsigned char*>(out);
  // An aligned output takes the rotated frames directly: the input's chunk is
  // already copied out of the way, in place too.
  const bool direct = float_aligned(out);
  while (frames > 0) {
    const std::size_t n = std::min(frames, scratch_frames);
    std::memcpy(samples, from, n * frame_bytes);
    float* target = direct ? reinterpret_cast<float*>(to) : rotated;
    rotate(kernel, samples, target, n);
    if (!direct) std::memcpy(to, rotated, n * frame_bytes);
    from += n * frame_bytes;
    to += n * frame_bytes;
    frames -= n;
  }
}

} // namespace wavrot
