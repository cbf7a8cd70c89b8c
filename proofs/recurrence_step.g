#@ -Echange-threshold=0
# rotate_run_piece (src/rotation/vector/run_kernel.hpp): one part of the
# recurrence's complex product, next_cos = zc·wc - zs·ws (next_sin is the same
# with a sum), in double: the error of RN(RN(A) - RN(B)) against A - B, for
# the exact products A and B, relative to |A| + |B|. run_kernel.hpp takes
# it as (2 + u)·u.
#
# Relative errors do not change with a power of two or with the sign of both
# products, so |A| + |B| = m in [1, 2] and A >= 0 are all cases, B taking
# either sign (a sum is a difference with B's sign turned). Roundings to 53 bits with no
# underflow: a product below the normal doubles adds at most 2^-1075 in
# absolute terms, which the margin of recurrence_error_bound covers many
# times over.
@rnd = float<53, ne>;

A = m * lambda;
B = m * (1 - lambda) * sigma;
next rnd= A - B;

{ m in [1, 2] /\ lambda in [0, 1] /\ sigma in [-1, 1] /\ @FIX(sigma, 0) /\ not sigma in [0, 0]
  -> (next - (A - B)) / m in ? }

(next - (A - B)) / m -> (next - (rnd(A) - rnd(B))) / m + (rnd(A) - A) / m - (rnd(B) - B) / m;
$ sigma in 2, lambda in 32, m in 16;
