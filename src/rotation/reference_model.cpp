/*
 * Works out the reference model's phase step, running phase and per-frame rotation one rounding at
 * a time, so faster kernels have fixed bits to match.
 */
#include "reference_model.hpp"

#include <cmath>

namespace wavrot {

double compute_phase_step(double rate) {
  const long double product = static_cast<long double>(rate) * static_cast<long double>(two_pi);
  const long double quotient = product / 125.0L;
  return static_cast<double>(quotient);
}

__attribute__((noinline)) float cosine_single(double phase) {
  return static_cast<float>(std::cos(static_cast<long double>(phase)));
}

__attribute__((noinline)) float sine_single(double phase) {
  return static_cast<float>(std::sin(static_cast<long double>(phase)));
}

void rotate_frame_reference(float* frame, double phase, float a, float b) {
  rotate_frame_by(frame, cosine_single(phase), sine_single(phase), a, b);
}

void rotate_block_reference(float* samples, std::size_t frames, double& phase, double phase_step) {
  for (std::size_t k = 0; k < frames; ++k) {
    // The phase advances before the rotation, so the first frame is turned by phase + step.
    phase = advance_phase(phase, phase_step);
    // a and b are passed by value, so they are read before the call overwrites them in place.
    rotate_frame_reference(samples + 2 * k, phase, samples[2 * k], samples[2 * k + 1]);
  }
}

} // namespace wavrot
