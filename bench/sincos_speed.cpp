// ns per phase of wavrot's sincos of phases and of the vector library's
// (3.5 ulp, which does not hold near multiples of pi/2 above 2^32), at each
// width this processor runs, over phases of a few magnitudes: the
// Cody-Waite range, near 2^40, and the Payne-Hanek range.
#include "sincos_speed.hpp"
#include "rotation/kernel_choice.hpp"

#include <cmath>
#include <cstdio>
#include <random>

namespace {

std::vector<double> phases_from(double low, double high) {
  std::mt19937_64 random(1);
  std::uniform_real_distribution<double> in_range(low, high);
  std::vector<double> phases(4096);
  for (double& p : phases) p = in_range(random);
  return phases;
}

} // namespace

int main() {
  using namespace wavrot::bench;
  struct range {
    const char* name;
    std::vector<double> phases;
  };
  const range ranges[] = {
      {"[0, 2^20]", phases_from(0, 0x1p20)},
      {"near 2^40", phases_from(0x1p40, 0x1p40 + 0x1p30)},
      {"near 2^60", phases_from(0x1p60, 0x1p61)},
      {"near 1e300", phases_from(1e300, 2e300)},
  };
  struct width {
    const char* isa;
    int lanes;
    bool supported;
    sincos_timing (*time)(const std::vector<double>&);
  };
  // A width is timed where the tool runs the kernel of the same instruction
  // set, which is built for the same x86-64 level: the tool's own choice.
  const auto tool_runs = [](const char* isa) { return wavrot::supported_kernel(isa) != nullptr; };
  const width widths[] = {
#define WAVROT_INSTRUCTION_SET(name, width, runs) {#name, width, tool_runs(#name), name::time_sincos},
#include "sincos_speed_instruction_sets.inc"
#undef WAVROT_INSTRUCTION_SET
  };
  std::printf("%-8s %-3s %-12s %14s %14s\n", "isa", "W", "phases", "wavrot ns", "library ns");
  for (const width& w : widths) {
    if (!w.supported) continue;
    for (const range& r : ranges) {
      const sincos_timing t = w.time(r.phases);
      std::printf("%-8s %-3d %-12s %14.2f %14.2f\n", w.isa, w.lanes, r.name, t.wavrot, t.library);
    }
  }
}
