#pragma once
// Where the kernels' tiny phases end. Below kernel_tiny_phase the model's
// cosine rounds to 1 and its sine like the phase itself, so the kernels take
// a closed form there, and the block driver keeps such phases off the
// recurrence.
#include "rotation/common/error_model.hpp"

namespace wavrot {

// A tiny phase x, |x| < t = kernel_tiny_phase:
//  - cos x lies within x^2/2 < t^2/2 of 1, and the reference's extended
//    value within 2^-64 more; the nearest halfway point, 1 − 2^-25, is far
//    off, so the cosine rounds to 1.
//  - sin x lies within |x|^3/6 of x, and the reference's extended value
//    within a further |x|·2^-64. Halfway points between singles are doubles,
//    and a double other than x lies at least |x|·2^-53 from it (half a
//    spacing, in case it is in the binade below), or 2^-1074 below the normal
//    doubles, where |x|^3/6 is far smaller still. With t^2/6 + 2^-64 < 2^-53
//    the sine therefore rounds like x itself, unless x is a halfway point.
//    Among the normal singles that shows in the dropped bits; below them x
//    then lies 2^-150 from the single it rounds to.
// 2^-26 is the largest power of two that passes (2^-25 gives 2^-52.6).
inline constexpr double kernel_tiny_phase = 0x1p-26;
static_assert(kernel_tiny_phase * kernel_tiny_phase / 6 + fp::bound::reference_relative_error < 0x1p-53);
static_assert(kernel_tiny_phase * kernel_tiny_phase / 2 + fp::bound::reference_relative_error < 0x1p-25);

} // namespace wavrot
