#pragma once
// Timing of one sincos over arrays of phases, compiled once per instruction
// set (sincos_speed_isa.cpp) like the kernels, with wavrot's sincos and the
// vector library's side by side.
#include "rotation/vector/phase_sincos.hpp"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <vector>

namespace wavrot::bench {
namespace {

// Nanoseconds per phase of `sincos` over `phases` (a multiple of W long),
// storing every result, as a kernel does.
template <class vd, class SinCos>
double ns_per_phase(const std::vector<double>& phases, SinCos sincos) {
  constexpr std::size_t W = sizeof(vd) / sizeof(double);
  std::vector<double> sin_out(phases.size()), cos_out(phases.size());
  const auto pass = [&] {
    for (std::size_t i = 0; i < phases.size(); i += W) {
      vd p;
      std::memcpy(&p, &phases[i], sizeof p);
      const auto [s, c] = sincos(p);
      std::memcpy(&sin_out[i], &s, sizeof s);
      std::memcpy(&cos_out[i], &c, sizeof c);
    }
    asm volatile("" : : "r"(sin_out.data()), "r"(cos_out.data()) : "memory");
  };
  // The fastest of several short trials: the machine may be shared.
  pass();
  double best = 1e300;
  for (int trial = 0; trial < 15; ++trial) {
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < 8; ++k) pass();
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    best = std::min(best, 1e9 * elapsed / static_cast<double>(8 * phases.size()));
  }
  return best;
}

} // namespace

// ns per phase: wavrot's sincos_of_phase, then the vector library's u35.
struct sincos_timing {
  double wavrot;
  double library;
};

// sincos_speed_isa.cpp, compiled for each instruction set the build lists.
#define WAVROT_INSTRUCTION_SET(name, width, runs)                 \
  namespace name {                                                \
  sincos_timing time_sincos(const std::vector<double>& phases);  \
  }
#include "sincos_speed_instruction_sets.inc"
#undef WAVROT_INSTRUCTION_SET

} // namespace wavrot::bench
