// sincos_of_phase compiled for another instruction set (the build sets
// WAVROT_ISA and the flags), where the reduction takes its fused
// multiply-add: the test compares its bits with the baseline's.
#include "rotation/vector/phase_sincos.hpp"

#include <cstddef>
#include <cstring>

#define WAVROT_CONCAT(a, b) a##b
#define WAVROT_NAME(a, b) WAVROT_CONCAT(a, b)

namespace wavrot::test {

void WAVROT_NAME(sincos_of_phases_, WAVROT_ISA)(const double* phases, double* sin_out, double* cos_out,
                                                std::size_t n) {
  constexpr std::size_t W = WAVROT_ISA_LANES;
  typedef double vd __attribute__((vector_size(8 * W)));
  for (std::size_t i = 0; i + W <= n; i += W) {
    vd p;
    std::memcpy(&p, phases + i, sizeof p);
    const simd::sin_cos<vd> r = simd::sincos_of_phase<vd>(p);
    std::memcpy(sin_out + i, &r.sin, sizeof r.sin);
    std::memcpy(cos_out + i, &r.cos, sizeof r.cos);
  }
}

} // namespace wavrot::test
