#@ -Echange-threshold=0
# The recurrence's turn factor (src/rotation/vector/run_kernel.hpp): each part
# of w, the reference's extended cos or sin of W·d rounded to double, against
# the true value, absolutely. run_kernel.hpp takes it as
# 2^-54 + reference_relative_error.
#
# The reference's value is the true one correctly rounded to extended
# (64-bit significand, to nearest), and the kernel's w is that rounded to
# double. Both parts are at most 1 in magnitude.
true_part = W;
reference_part = float<x86_80, ne>(true_part);
w = float<ieee_64, ne>(reference_part);

{ W in [-1, 1] -> w - true_part in ? }

w - true_part -> (w - reference_part) + (reference_part - true_part);
