#pragma once
// The two tables of the proof check: the constants of the source, by name
// (from the headers that define them, or read from the text of a .cpp file),
// and the bounds, each with its script, the figure it proves as recorded,
// and the constant that relies on it.
#include "rotation/common/error_model.hpp"
#include "rotation/reference/accurate_sincos.hpp"
#include "rotation/vector/any_samples.hpp"
#include "rotation/vector/phase_sincos.hpp"
#include "rotation/vector/run_kernel.hpp"
#include "rotation/vector/tiny_phase.hpp"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

namespace wavrot::proofs {

inline std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The number in "name = number;" at the start of a line of `text` (after
// `prefix` and any spaces), if there is one.
inline std::optional<double> defined_in(const std::string& text, const std::string& name,
                                        const std::string& prefix = "") {
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    line.erase(0, line.find_first_not_of(" \t"));
    if (!line.starts_with(prefix + name)) continue;
    line.erase(0, prefix.size() + name.size());
    const std::size_t eq = line.find_first_not_of(" \t");
    const std::size_t semicolon = line.find(';');
    if (eq == std::string::npos || line[eq] != '=' || semicolon == std::string::npos) continue;
    std::string value = line.substr(eq + 1, semicolon - eq - 1);
    value.erase(0, value.find_first_not_of(" \t"));
    value.erase(value.find_last_not_of(" \t") + 1);
    char* stop = nullptr;
    const double v = std::strtod(value.c_str(), &stop);
    if (!value.empty() && *stop == '\0') return v;
  }
  return std::nullopt;
}

// "constexpr double name = literal;" in a source file, or NaN (which no
// comparison passes) when it is not there.
inline double constant_in_file(const std::string& path, const std::string& name) {
  return defined_in(read_file(path), name, "constexpr double ").value_or(std::strtod("nan", nullptr));
}

// Every constant a bound is held against or a script copies, by the name the
// scripts use.
inline std::map<std::string, double> source_constants(const std::string& source_dir) {
  using namespace wavrot::fp;
  using namespace wavrot::fp::bound;
  using namespace wavrot::simd;
  using namespace wavrot::simd::bound;
  using namespace wavrot::simd::sincos_coefficients;
  using namespace wavrot::reference::bound;
  namespace taylor_coefficients = wavrot::reference::taylor_coefficients;
  const std::string extended_sincos = source_dir + "/src/rotation/reference/extended_sincos.cpp";
  std::map<std::string, double> c = {
      // common/phase_reduction.hpp
      {"half_pi_1", half_pi_1},
      {"half_pi_2", half_pi_2},
      {"half_pi_3", half_pi_3},
      {"half_pi_tail", half_pi_tail},
      {"two_over_pi", two_over_pi},
      {"largest_cody_waite_phase", largest_cody_waite_phase},
      {"largest_reduced_argument", largest_reduced_argument},
      {"cody_waite_error", cody_waite_error},
      {"payne_hanek_error", payne_hanek_error},
      // vector/sincos_polynomial.hpp
      {"polynomial_domain", polynomial_domain},
      {"sin_approximation_error", sin_approximation_error},
      {"cos_approximation_error", cos_approximation_error},
      {"sin_evaluation_error", sin_evaluation_error},
      {"cos_evaluation_error", cos_evaluation_error},
      {"S1", S1}, {"S2", S2}, {"S3", S3}, {"S4", S4}, {"S5", S5}, {"S6", S6}, {"S7", S7},
      {"C1", C1}, {"C2", C2}, {"C3", C3}, {"C4", C4}, {"C5", C5}, {"C6", C6},
      // vector/phase_sincos.hpp
      {"sin_reduction", sin_reduction},
      {"cos_reduction", cos_reduction},
      {"sin_reduction / reduction_error", sin_reduction / reduction_error},
      {"cos_reduction / reduction_error", cos_reduction / reduction_error},
      {"trig_error_ulps", static_cast<double>(trig_error_ulps)},
      // common/error_model.hpp
      {"reference_relative_error", wavrot::fp::bound::reference_relative_error},
      // reference/double_double.hpp, reference/accurate_sincos.hpp
      {"dd_multiply_error", dd_multiply_error},
      {"dd_add_error", dd_add_error},
      {"largest_reduced", largest_reduced},
      {"accurate_sincos_error", accurate_sincos_error},
      // reference/extended_sincos.cpp
      {"rounding_test_window", constant_in_file(extended_sincos, "rounding_test_window")},
      {"reference_tiny_phase", constant_in_file(extended_sincos, "reference_tiny_phase")},
      // vector/run_kernel.hpp: its recursion's terms per part of a complex
      // value (the recursion multiplies them by sqrt2), and the window.
      {"recurrence_turn_part", recurrence_turn_part},
      {"recurrence_product_part", recurrence_product_part},
      {"recurrence_error_bound", recurrence_error_bound},
      {"recurrence_window", recurrence_window},
      {"recurrence_window - recurrence_error_bound", recurrence_window - recurrence_error_bound},
      // vector/tiny_phase.hpp, vector/doubt_tests.hpp, vector/any_samples.hpp
      {"kernel_tiny_phase", wavrot::kernel_tiny_phase},
      {"smallest_turn_unit", smallest_turn_unit},
      {"smallest_ordinary_sample", static_cast<double>(smallest_ordinary_sample)},
      {"smallest_normal_single", smallest_normal_single},
      // Facts of the formats that a tiny phase's bound is held against.
      {"2^-53, half a double's spacing, relative", 0x1p-53},
      {"2^-25, from 1 to the single halfway below", 0x1p-25},
      {"2^-65, to an extended midpoint", 0x1p-65},
      {"exact", 0},
  };
  for (std::size_t j = 0; j < taylor_coefficients::terms; ++j) {
    const std::string n = std::to_string(j);
    c["sine_hi_" + n] = taylor_coefficients::sine[j].hi;
    c["sine_lo_" + n] = taylor_coefficients::sine[j].lo;
    c["cosine_hi_" + n] = taylor_coefficients::cosine[j].hi;
    c["cosine_lo_" + n] = taylor_coefficients::cosine[j].lo;
  }
  return c;
}

using proven_bounds = std::map<std::string, long double>;

// The recurrence over a piece of a closed-form run (run_kernel.hpp), from
// the two per-step facts its scripts prove. Write z_k for the computed
// (cos, sin) of group k, Z_k for the true one (|Z_k| = 1), E_k = |z_k - Z_k|
// as a modulus, w and W for the computed and true turn factors:
//  - each part of w is within `turn` of W's (recurrence_turn.g), so
//    |w - W| <= delta = sqrt2·turn, and |w| <= 1 + delta;
//  - z_k·w - Z_k·W = (z_k - Z_k)·w + Z_k·(w - W), of modulus at most
//    E_k·(1 + delta) + delta;
//  - each part of the computed product is within `product`·(|a·b| + |c·d|)
//    of a·b -+ c·d (recurrence_step.g), and by Cauchy-Schwarz
//    |a·b| + |c·d| <= |z_k|·|w|: as a modulus, sqrt2·product·(1 + E_k)·(1 + delta).
// So E_(k+1) <= E_k·(1 + delta) + delta + sqrt2·product·(1 + E_k)·(1 + delta),
// from E_0 <= sqrt2·trig_error_ulps·2^-52 (the seed from sincos_of_phase:
// parts of magnitude at most 1, each within 1.19 units of the reference's
// value by sincos_ulps.g, which is itself within 2^-11 units of the true
// one), and by induction over the 512/W - 1 <= 255
// steps of a piece every E_k is at most what this returns. It runs in long
// double, every term positive; the last factor covers its own roundings.
inline long double recurrence_over_a_piece(const proven_bounds& proven) {
  const long double sqrt2 = 1.41421356237309504880L * (1 + 0x1p-60L);
  const long double delta = sqrt2 * proven.at("recurrence turn, per part");
  const long double product = sqrt2 * proven.at("recurrence product, per part");
  long double error = sqrt2 * static_cast<long double>(wavrot::simd::trig_error_ulps) * 0x1p-52L;
  for (std::size_t step = 0; step < wavrot::simd::recurrence_piece / 2 - 1; ++step) {
    error = error * (1 + delta) + delta + product * (1 + error) * (1 + delta);
  }
  return error * (1 + 0x1p-50L);
}

struct bound {
  const char* name;
  const char* script;   // in proofs/
  const char* result;   // the goal Gappa prints, or the name Sollya prints
  long double recorded; // what the script proves, as it did when last looked at
  // The constant that must be at least that: a name of the table above, or
  // "script:name" for a figure another script takes as a hypothesis.
  const char* constant;
  // For a bound that follows from those above it instead of a script.
  long double (*derive)(const proven_bounds&) = nullptr;
};

inline const bound bounds[] = {
    // The phase reduction.
    {"pi/2 in three parts", "half_pi_tail.sollya", "half_pi_tail", 0x1.4cf98e804177ep-164L, "half_pi_tail"},
    {"reduced argument, largest", "reduced_argument_range.g", "|hi|", 0xc.a6acd3b7c617p-4L, "largest_reduced_argument"},
    {"Cody-Waite reduction", "cody_waite.g", "E / R", 0xd.54ca01ba8622d4p-63L, "cody_waite_error"},
    {"Payne-Hanek reduction", "payne_hanek.g", "(r - R) / R", 0x8.a131c852bfed43p-106L, "payne_hanek_error"},
    // The polynomials and the vector sine and cosine.
    {"sin polynomial, approximation", "polynomial_approximation.sollya", "sin_approximation_error",
     0x1.227050f19a8f4p-63L, "sin_approximation_error"},
    {"cos polynomial, approximation", "polynomial_approximation.sollya", "cos_approximation_error",
     0x1.53b85e58afcffp-64L, "cos_approximation_error"},
    {"reduction's effect on sin", "polynomial_approximation.sollya", "sin_reduction_factor", 0x1.1d3ea5ca8dcb9p0L,
     "sin_reduction / reduction_error"},
    {"reduction's effect on cos", "polynomial_approximation.sollya", "cos_reduction_factor", 0x1.d12a52fae2802p-1L,
     "cos_reduction / reduction_error"},
    {"sin polynomial, evaluation", "sin_polynomial.g", "(v - T) / T", 0x8.7d3853ca9b9f21p-57L, "sin_evaluation_error"},
    {"cos polynomial, evaluation", "cos_polynomial.g", "(v - T) / T", 0xf.0a004b5730bcd4p-59L, "cos_evaluation_error"},
    {"vector sincos, in ulps", "sincos_ulps.g", "(d - reference) * 1b52", 0x9.816da4a4945f9cp-3L, "trig_error_ulps"},
    // The reference's sine and cosine.
    {"double-double product", "dd_multiply.g", "(product - a * b) / (a * b)", 0xf.520d20d20d21d3p-107L, "dd_multiply_error"},
    {"double-double sum", "dd_add.g", "(sum - (a + b)) / size", 0xc.08000000000084p-108L, "dd_add_error"},
    {"Taylor sine, approximation", "taylor_approximation.sollya", "sine_approximation", 0x1.54276391eb482p-102L,
     "accurate_sine.g:sine_approximation"},
    {"Taylor cosine, approximation", "taylor_approximation.sollya", "cosine_approximation", 0x1.91f0694fc4e72p-97L,
     "accurate_cosine.g:cosine_approximation"},
    {"accurate sine", "accurate_sine.g", "(value - true_value) / true_value", 0x8.3366f2ed9dddcbp-101L, "accurate_sincos_error"},
    {"accurate cosine", "accurate_cosine.g", "(value - true_value) / true_value", 0x8.dbf7d1610f8833p-97L, "accurate_sincos_error"},
    {"rounding test's window", "rounding_test.g", "need", 0x8.00400000000041p-95L, "rounding_test_window"},
    {"reference tiny phase, sine", "reference_tiny_phases.g", "(x - sine) / x", 0xa.aaaaaaaaaaabp-70L,
     "2^-65, to an extended midpoint"},
    {"reference tiny phase, cosine", "reference_tiny_phases.g", "1 - cosine", 0x1p-65L, "2^-65, to an extended midpoint"},
    // The recurrence along a closed-form run.
    {"recurrence turn, per part", "recurrence_turn.g", "w - true_part", 0x8.01p-57L, "recurrence_turn_part"},
    {"recurrence product, per part", "recurrence_step.g", "(next - (A - B)) / m", 0x8.42108421084211p-56L, "recurrence_product_part"},
    {"recurrence over a piece", "", "", 0x8.b9422ee2f8ac8dap-47L, "recurrence_error_bound", recurrence_over_a_piece},
    {"recurrence window's rounding", "recurrence_window.g", "low - (z - recurrence_window)", 0x1p-53L,
     "recurrence_window - recurrence_error_bound"},
    // Tiny phases and the products in the kernels.
    {"tiny phase, sine", "tiny_phases.g", "(reference_sine - x) / x", 0xa.aeaaaaaaaaabp-58L,
     "2^-53, half a double's spacing, relative"},
    {"tiny phase, cosine", "tiny_phases.g", "1 - reference_cosine", 0x1p-53L, "2^-25, from 1 to the single halfway below"},
    {"products of singles, rounding", "products.g", "product - sample * factor", 0, "exact"},
    {"products by a certain turn, off 2^-126", "ordinary_products.g", "x - fixed<-126,ne>(x)", 0, "exact"},
    {"subnormal halfway test, rounding", "subnormal_halfway.g", "back - v", 0, "exact"},
};

} // namespace wavrot::proofs
