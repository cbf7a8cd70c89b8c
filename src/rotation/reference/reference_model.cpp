/*
 * Implements the reference model's out-of-line steps: the phase step, sine and cosine rounded from
 * extended to single or double, and frame rotation. The block loop advances the caller's phase
 * before each frame, so the first frame is turned by phase plus one step.
 */
#include "reference_model.hpp"

#include "rotation/reference/extended_sincos.hpp"

namespace wavrot::reference {

double compute_phase_step(double rate) {
  const extended product = multiply(to_extended(rate), to_extended(two_pi));
  const extended quotient = divide(product, to_extended(125.0));
  return to_double(quotient);
}

fp::sin_cos<float> sincos_single(double phase) {
  const fp::sin_cos<extended> v = sincos_extended(phase);
  return {to_single(v.sin), to_single(v.cos)};
}

fp::sin_cos<double> turn_factor(double d, int width) {
  const fp::sin_cos<extended> turn = sincos_extended(static_cast<double>(width) * d);
  return {to_double(turn.sin), to_double(turn.cos)};
}

void rotate_frame_reference(float* frame, double phase, float a, float b) {
  const fp::sin_cos<float> t = sincos_single(phase);
  rotate_frame_by(frame, t.cos, t.sin, a, b);
}

void rotate_block_reference(float* samples, std::size_t frames, double& phase, double phase_step) {
  for (std::size_t k = 0; k < frames; ++k) {
    phase = advance_phase(phase, phase_step);
    // a and b are passed by value, so writing the frame in place cannot disturb them.
    rotate_frame_reference(samples + 2 * k, phase, samples[2 * k], samples[2 * k + 1]);
  }
}

} // namespace wavrot::reference
