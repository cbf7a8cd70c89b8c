#pragma once
// The integer lanes of a GCC vector of doubles (or of one double), which hold
// the doubles' bits and the masks of lane-wise comparisons, and the test of
// whether a mask has any lane set.
#include <cstdint>

namespace wavrot::fp {
namespace {

// The unsigned integer lanes matching a vector of doubles (or a double).
template <class vd>
struct int_lanes {
  typedef std::uint64_t type __attribute__((vector_size(sizeof(vd))));
};
template <>
struct int_lanes<double> {
  typedef std::uint64_t type;
};
template <class vd>
using int_lanes_t = typename int_lanes<vd>::type;

// Whether any lane of a mask (lanes all ones or all zeros) is set: halves
// folded together until one lane holds them all.
template <class vi>
inline bool any_lane(vi mask) {
  constexpr int W = sizeof(vi) / 8;
  if constexpr (W == 8) {
    mask |= __builtin_shufflevector(mask, mask, 4, 5, 6, 7, 0, 1, 2, 3);
    mask |= __builtin_shufflevector(mask, mask, 2, 3, 0, 1, 6, 7, 4, 5);
  } else if constexpr (W == 4) {
    mask |= __builtin_shufflevector(mask, mask, 2, 3, 0, 1);
  }
  return (mask[0] | mask[1]) != 0;
}

} // namespace
} // namespace wavrot::fp
