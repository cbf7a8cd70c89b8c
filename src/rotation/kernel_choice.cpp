#include "kernel_choice.hpp"

#include <cstring>

// The kernels' instruction sets, written by CMake from the table of
// cmake/instruction_sets.cmake: one line WAVROT_INSTRUCTION_SET(name, width,
// runs) a set, widest first, where runs says whether this processor runs it.
#define WAVROT_INSTRUCTION_SET(name, width, runs)                                                               \
  namespace wavrot::name {                                                                                      \
  void rotate_phases(const float* in, float* out, const double* phases, std::size_t n, rotation_stats& stats);  \
  void rotate_run(const float* in, float* out, double phase, double increment, std::size_t n, double turn_cos,  \
                  double turn_sin, rotation_stats& stats);                                                      \
  void rotate_fixed(const float* in, float* out, std::size_t n, float c, float s, rotation_stats& stats);        \
  }
#include "wavrot_rotation_instruction_sets.inc"
#undef WAVROT_INSTRUCTION_SET

namespace wavrot {
namespace {

#if defined(__x86_64__)
// Whether the processor (and the system, for the wider registers) runs code
// built for an x86-64 micro-architecture level. GCC checks a level as one;
// clang's check knows no levels, so there every extension of the level that
// it can name is checked.
#ifdef __clang__
[[maybe_unused]] bool runs_level(const char* level) {
  const bool v3 = __builtin_cpu_supports("avx") && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") &&
                  __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
                  __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("sse4.2");
  if (std::strcmp(level, "x86-64-v3") == 0) return v3;
  if (std::strcmp(level, "x86-64-v4") == 0) {
    return v3 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512cd") && __builtin_cpu_supports("avx512dq") &&
           __builtin_cpu_supports("avx512vl");
  }
  return false;
}
#define WAVROT_RUNS_LEVEL(level) runs_level(level)
#else
#define WAVROT_RUNS_LEVEL(level) __builtin_cpu_supports(level)
#endif
#endif

} // namespace

std::vector<vector_kernel> supported_kernels() {
  std::vector<vector_kernel> kernels;
#if defined(__x86_64__)
  __builtin_cpu_init();
#endif
#define WAVROT_INSTRUCTION_SET(name, width, runs)                                                               \
  if (runs) kernels.push_back({#name, width, name::rotate_phases, name::rotate_run, name::rotate_fixed});
#include "wavrot_rotation_instruction_sets.inc"
#undef WAVROT_INSTRUCTION_SET
  return kernels;
}

const std::vector<vector_kernel>& kernels_here() {
  static const std::vector<vector_kernel> kernels = supported_kernels();
  return kernels;
}

const vector_kernel* widest_kernel() { return &kernels_here().front(); }

const vector_kernel* supported_kernel(std::string_view name) {
  for (const vector_kernel& kernel : kernels_here()) {
    if (kernel.name == name) return &kernel;
  }
  return nullptr;
}

} // namespace wavrot
