// sincos timings for one instruction set: this one source is compiled once
// per set, like the kernels, with WAVROT_ISA (the set's name and namespace),
// WAVROT_ISA_WIDTH (phases per vector) and WAVROT_SLEEF_SINCOS (SLEEF's u35
// sincos for that width) defined, and only called when the processor has it.
#include "sincos_speed.hpp"

#include <immintrin.h>
#include <sleef.h>

namespace wavrot::bench::WAVROT_ISA {
namespace {

// The library's own vector type for WAVROT_ISA_WIDTH doubles.
template <typename Result, typename Argument>
Argument argument_of(Result (*)(Argument));
using library_vd = decltype(argument_of(&WAVROT_SLEEF_SINCOS));

} // namespace

sincos_timing time_sincos(const std::vector<double>& phases) {
  typedef double vd __attribute__((vector_size(8 * WAVROT_ISA_WIDTH)));
  static_assert(sizeof(library_vd) == sizeof(vd));
  const auto ours = [](vd p) { return simd::sincos_of_phase<vd>(p); };
  const auto library = [](vd p) {
    const auto r = WAVROT_SLEEF_SINCOS((library_vd)p);
    return fp::sin_cos<vd>{(vd)r.x, (vd)r.y};
  };
  return {ns_per_phase<vd>(phases, ours), ns_per_phase<vd>(phases, library)};
}

} // namespace wavrot::bench::WAVROT_ISA
