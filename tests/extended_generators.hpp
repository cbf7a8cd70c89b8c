#pragma once
// Operands for the differential run of the extended format against x87 long
// double (test_extended_x87): random bits, and generators aimed at each
// rounding point and each special case of each operation, one per edge
// class, with the share of the run each gets. x86-64 only.
#include "rotation/reference/extended/extended.hpp"
#include "splitmix64.hpp"

#include <cstdint>
#include <span>

namespace wavrot_test {

// Random bits and choices from splitmix64: each shard's stream is fixed by its seed.
class random_bits {
 public:
  explicit random_bits(std::uint64_t seed) : generator_{seed} {}
  std::uint64_t operator()() { return generator_.next(); }
  int between(int lo, int hi) { // inclusive
    __extension__ typedef unsigned __int128 wide;
    return lo + static_cast<int>((static_cast<wide>((*this)()) * static_cast<std::uint64_t>(hi - lo + 1)) >> 64);
  }
  bool coin() { return ((*this)() >> 63) != 0; }
  bool one_in(int n) { return between(1, n) == 1; }

 private:
  splitmix64 generator_;
};

enum class operation { phase_step, phase_advance, rotated_x, rotated_y, add, subtract, multiply, divide,
                       double_to_extended, single_to_extended, extended_to_double, extended_to_single, count };
inline constexpr int operation_count = static_cast<int>(operation::count);
inline constexpr const char* operation_names[operation_count] = {
    "phase step", "phase advance", "rotation x", "rotation y", "add", "subtract", "multiply", "divide",
    "double to extended", "single to extended", "extended to double", "extended to single"};

template <class... T>
constexpr unsigned operations(T... list) {
  return ((1u << static_cast<int>(list)) | ...);
}

// What a case feeds its operations: the rate or the step and the phase in
// d, the frame (a, b, c, s) in f, extended operands in e.
struct operands {
  double d[2];
  float f[4];
  wavrot::reference::extended e[2];
};

using generator = void (*)(random_bits&, operands&);

struct edge_class {
  const char* name;
  generator generate;
  unsigned operations;
  int weight; // share of the shard's operations
};

// Every edge class, each with the operations it feeds.
std::span<const edge_class> edge_classes();

} // namespace wavrot_test
