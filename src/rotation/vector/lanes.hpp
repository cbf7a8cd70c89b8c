#pragma once
// Vector lanes for the kernels: the vector types of each width, the shuffles
// between frames and lanes, and the widening of singles to doubles. Written
// once over GCC vector types and compiled once per instruction set (see
// isa_kernel.cpp).
#include <cstddef>
#include <cstdint>
#include <utility>
#ifdef __AVX__
#include <immintrin.h>
#endif

namespace wavrot::simd {
namespace {

// Vector types of W lanes: W phases, W samples, or W frames interleaved
// (vf2). GCC takes vector sizes only as constants, hence one line per width.
template <int W>
struct lanes;
#define WAVROT_LANES(W)                                                   \
  template <>                                                             \
  struct lanes<W> {                                                       \
    typedef double vd __attribute__((vector_size(8 * W)));                \
    typedef std::uint64_t vi __attribute__((vector_size(8 * W)));         \
    typedef float vf __attribute__((vector_size(4 * W)));                 \
    typedef float vf2 __attribute__((vector_size(8 * W)));                \
    typedef std::uint32_t vu2 __attribute__((vector_size(8 * W)));        \
    typedef std::int64_t vm __attribute__((vector_size(8 * W)));         \
  };
WAVROT_LANES(2)
WAVROT_LANES(4)
WAVROT_LANES(8)
#undef WAVROT_LANES

template <typename vf, typename vf2, std::size_t... I>
inline vf even_lanes(vf2 v, std::index_sequence<I...>) {
  return __builtin_shufflevector(v, v, (2 * I)...);
}
template <typename vf, typename vf2, std::size_t... I>
inline vf odd_lanes(vf2 v, std::index_sequence<I...>) {
  return __builtin_shufflevector(v, v, (2 * I + 1)...);
}
template <typename vf2, typename vf, std::size_t W, std::size_t... I>
inline vf2 interleave(vf x, vf y, std::index_sequence<I...>) {
  return __builtin_shufflevector(x, y, ((I % 2) * W + I / 2)...);
}

// Singles widened to doubles, exactly. GCC 12 splits a widening to 256 or
// 512 bits into halves of two lanes, several instructions where the
// processor has one, which cost the AVX2 and AVX-512 kernels a fifth of
// their speed; there the one instruction is asked for (at 512 bits written
// zero-masked, with all lanes kept, which spares a false warning from GCC).
// Every other width and processor takes the portable form.
template <typename vd, typename vf>
inline vd widen(vf v) {
#ifdef __AVX512F__
  if constexpr (sizeof(vd) == 64) return (vd)_mm512_maskz_cvtps_pd(0xFF, (__m256)v);
#endif
#ifdef __AVX__
  if constexpr (sizeof(vd) == 32) return (vd)_mm256_cvtps_pd((__m128)v);
#endif
  return __builtin_convertvector(v, vd);
}

} // namespace
} // namespace wavrot::simd
