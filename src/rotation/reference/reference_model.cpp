#include "reference_model.hpp"

#include "rotation/reference/extended_sincos.hpp"

namespace wavrot {

double compute_phase_step(double rate) {
  const extended product = multiply(to_extended(rate), to_extended(two_pi));
  const extended quotient = divide(product, to_extended(125.0));
  return to_double(quotient);
}

single_cos_sin cos_sin_single(double phase) {
  const extended_sin_cos v = sincos_extended(phase);
  return {to_single(v.cos), to_single(v.sin)};
}

void rotate_frame_reference(float* frame, double phase, float a, float b) {
  const single_cos_sin t = cos_sin_single(phase);
  rotate_frame_by(frame, t.cos, t.sin, a, b);
}

void rotate_block_reference(float* samples, std::size_t frames, double& phase, double phase_step) {
  for (std::size_t k = 0; k < frames; ++k) {
    phase = advance_phase(phase, phase_step);
    rotate_frame_reference(samples + 2 * k, phase, samples[2 * k], samples[2 * k + 1]);
  }
}

} // namespace wavrot
