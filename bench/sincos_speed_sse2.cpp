// sincos timings for sse2, 2 phases at a time; built with the matching
// instruction-set flags and only called when the processor has them.
#include "sincos_speed.hpp"

#include <immintrin.h>
#include <sleef.h>

namespace wavrot::bench {

sincos_timing time_sincos_sse2(const std::vector<double>& phases) {
  typedef double vd __attribute__((vector_size(8 * 2)));
  const auto ours = [](vd p) { return simd::sincos_of_phase<vd>(p); };
  const auto library = [](vd p) {
    const Sleef___m128d_2 r = Sleef_sincosd2_u35sse2((__m128d)p);
    return simd::sin_cos<vd>{(vd)r.x, (vd)r.y};
  };
  return {ns_per_phase<vd>(phases, ours), ns_per_phase<vd>(phases, library)};
}

} // namespace wavrot::bench
