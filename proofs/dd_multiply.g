#@ -Echange-threshold=0
# dd_multiply (src/rotation/reference/double_double.hpp): the error of a·b for
# double-doubles a = ah + al and b = bh + bl (|al| <= ulp(ah)/2, the same for
# b), relative to |a|·|b|. The bound is dd_multiply_error.
#
# Every operation of the code is here; two_product and fast_two_sum are
# taken as what they are proven to give, hi + lo equal to the exact product
# and sum, so the result's value is ph + t. Relative errors do not change
# with scale or sign (no underflow: the accurate sine and cosine keep every
# value far above the subnormals), so ah and bh in [1, 2) are all cases.
@rnd = float<ieee_64, ne>;

ah = rnd(ah_);
bh = rnd(bh_);
al = ah * alpha;
bl = bh * beta;
a = ah + al;
b = bh + bl;

ph rnd= ah * bh;
pl = ah * bh - ph;
cross rnd= ah * bl + al * bh;
t rnd= pl + cross;
product = ph + t;

{ ah in [1, 2] /\ bh in [1, 2] /\ |alpha| <= 0x1p-53 /\ |beta| <= 0x1p-53
  -> (product - a * b) / (a * b) in ? }

product - a * b -> (t - (pl + cross)) + (cross - (ah * bl + al * bh)) - al * bl;
$ ah in 16, bh in 16;
