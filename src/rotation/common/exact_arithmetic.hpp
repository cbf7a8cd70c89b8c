#pragma once
// Error-free transformations on doubles, for one double or a GCC vector of
// them: a sum or a product returned as its rounded value plus the exact
// rounding error. They make the phase reduction exact where its proof needs
// it, and they give the same bits on every instruction set: with a fused
// multiply-add where the processor has one, with Dekker's splitting where it
// has not (the SSE2 build). Plain C++ over GCC's vector types: no
// instruction set's intrinsics.
#include <type_traits>

namespace wavrot::fp {
namespace {

// hi + lo, with hi the rounded value.
template <class vd>
struct double_double {
  vd hi;
  vd lo;
};

// Whether a·b + c rounded once is one instruction: GCC says so for double
// when the target has it (x86-64-v3 and v4, aarch64 and most others), and
// the vector lanes then take the same instruction.
#ifdef __FP_FAST_FMA
constexpr bool has_fused_multiply_add = true;
#else
constexpr bool has_fused_multiply_add = false;
#endif

// a·b + c rounded once, lane by lane (GCC makes one vector instruction of
// the loop); only where has_fused_multiply_add.
template <class vd>
inline vd fused_multiply_add(vd a, vd b, vd c) {
  static_assert(has_fused_multiply_add || sizeof(vd) == 0); // on vd, so that only a call trips it
  if constexpr (std::is_same_v<vd, double>) {
    return __builtin_fma(a, b, c);
  } else {
    vd r;
    for (int l = 0; l < int(sizeof(vd) / sizeof(double)); ++l) r[l] = __builtin_fma(a[l], b[l], c[l]);
    return r;
  }
}

// a + b = hi + lo exactly, for any a and b (Knuth; 6 operations).
template <class vd>
inline double_double<vd> two_sum(vd a, vd b) {
  const vd s = a + b;
  const vd b_part = s - a;
  const vd a_part = s - b_part;
  const vd err = (a - a_part) + (b - b_part);
  return {s, err};
}

// a + b = hi + lo exactly when |a| >= |b| or a is 0 (Dekker; 3 operations).
template <class vd>
inline double_double<vd> fast_two_sum(vd a, vd b) {
  const vd s = a + b;
  const vd err = b - (s - a);
  return {s, err};
}

// a·b = hi + lo exactly, unless a factor exceeds 2^995 or lo falls below the
// normal doubles (then lo is off by at most a few units of 2^-1074).
template <class vd>
inline double_double<vd> two_product(vd a, vd b) {
  const vd p = a * b;
  if constexpr (has_fused_multiply_add) {
    return {p, fused_multiply_add<vd>(a, b, -p)};
  } else {
    // Veltkamp's split: each half has at most 26 significant bits, so the
    // products of halves are exact.
    constexpr double splitter = 134217729.0; // 2^27 + 1
    const vd ca = splitter * a;
    const vd a_hi = ca - (ca - a);
    const vd a_lo = a - a_hi;
    const vd cb = splitter * b;
    const vd b_hi = cb - (cb - b);
    const vd b_lo = b - b_hi;
    const vd err = ((a_hi * b_hi - p) + a_hi * b_lo + a_lo * b_hi) + a_lo * b_lo;
    return {p, err};
  }
}

} // namespace
} // namespace wavrot::fp
