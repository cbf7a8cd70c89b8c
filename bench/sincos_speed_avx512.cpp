// sincos timings for avx512, 8 phases at a time; built with the matching
// instruction-set flags and only called when the processor has them.
#include "sincos_speed.hpp"

#include <immintrin.h>
#include <sleef.h>

namespace wavrot::bench {

sincos_timing time_sincos_avx512(const std::vector<double>& phases) {
  typedef double vd __attribute__((vector_size(8 * 8)));
  const auto ours = [](vd p) { return simd::sincos_of_phase<vd>(p); };
  const auto library = [](vd p) {
    const Sleef___m512d_2 r = Sleef_sincosd8_u35avx512f((__m512d)p);
    return simd::sin_cos<vd>{(vd)r.x, (vd)r.y};
  };
  return {ns_per_phase<vd>(phases, ours), ns_per_phase<vd>(phases, library)};
}

} // namespace wavrot::bench
