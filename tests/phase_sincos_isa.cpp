// sincos_of_phase compiled for one instruction set of the kernels (the build
// sets WAVROT_ISA, WAVROT_ISA_WIDTH and the set's flags), where the reduction
// may take its fused multiply-add: the test compares its bits with the
// baseline's.
#include "rotation/vector/phase_sincos.hpp"

#include <cstddef>
#include <cstring>

namespace wavrot_test::WAVROT_ISA {

void sincos_of_phases(const double* phases, double* sin_out, double* cos_out, std::size_t n) {
  constexpr std::size_t W = WAVROT_ISA_WIDTH;
  typedef double vd __attribute__((vector_size(8 * W)));
  for (std::size_t i = 0; i + W <= n; i += W) {
    vd p;
    std::memcpy(&p, phases + i, sizeof p);
    const wavrot::fp::sin_cos<vd> r = wavrot::simd::sincos_of_phase<vd>(p);
    std::memcpy(sin_out + i, &r.sin, sizeof r.sin);
    std::memcpy(cos_out + i, &r.cos, sizeof r.cos);
  }
}

} // namespace wavrot_test::WAVROT_ISA
