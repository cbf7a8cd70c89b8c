// The vector kernel of one instruction set. This one source is compiled once
// per set in the table of cmake/instruction_sets.cmake, which defines
//   WAVROT_ISA          the set's name, also the namespace of its entry points;
//   WAVROT_ISA_WIDTH    frames per vector;
// and compiles it with the set's flags. It is only called on a processor that
// runs the set.
//
// Every function of common/ and vector/, and the reference model's inline
// ones, lives in an unnamed namespace, for internal linkage: each instruction
// set's copy stays in its own object file, so none can stand in for another
// at link time. The standard library's template instances, which no
// namespace of ours covers, are made local by the build after compiling
// (objcopy, cmake/instruction_sets.cmake), so only the five entry points
// below are exported; the build fails otherwise (tests/check_kernel_symbols.sh).
#include "rotation/kernel_interface.hpp"
#include "rotation/vector/fixed_kernel.hpp"
#include "rotation/vector/lanes.hpp"
#include "rotation/vector/phase_kernel.hpp"
#include "rotation/vector/phase_sincos.hpp"
#include "rotation/vector/run_kernel.hpp"

namespace wavrot::WAVROT_ISA {
namespace {

constexpr int width = WAVROT_ISA_WIDTH;
using vd = simd::lanes<width>::vd;

// {sin, cos} of each phase, within trig_error_ulps of the reference's extended values.
const auto sincos = [](vd phase) { return simd::sincos_of_phase<vd>(phase); };

} // namespace

void rotate_phases(const float* in, float* out, const double* phases, std::size_t n, rotation_stats& stats) {
  simd::rotate_phases_vector<width>(in, out, phases, n, sincos, stats);
}

void rotate_run(const float* in, float* out, double phase, double increment, std::size_t n, double turn_cos,
                double turn_sin, run_recurrence& recurrence, rotation_stats& stats) {
  simd::rotate_run_vector<width>(in, out, phase, increment, n, turn_cos, turn_sin, sincos, recurrence, stats);
}

void rotate_fixed(const float* in, float* out, std::size_t n, float c, float s, rotation_stats& stats) {
  simd::rotate_fixed_vector<width>(in, out, n, c, s, stats);
}

void run_turns(double phase, double increment, std::size_t n, double turn_cos, double turn_sin, float* cos_single,
               float* sin_single, rotation_stats& stats) {
  simd::run_turns_vector<width>(phase, increment, n, turn_cos, turn_sin, sincos, cos_single, sin_single, stats);
}

void rotate_by_turns(const float* in, float* out, const float* cos_single, const float* sin_single, std::size_t n,
                     rotation_stats& stats) {
  simd::rotate_by_turns_vector<width>(in, out, cos_single, sin_single, n, stats);
}

} // namespace wavrot::WAVROT_ISA
