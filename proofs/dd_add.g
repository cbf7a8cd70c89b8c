#@ -Echange-threshold=0
# dd_add_smaller (src/rotation/reference/double_double.hpp): the error of a + b
# for double-doubles a = ah + al and b = bh + bl (|al| <= u·|ah|, the same
# for b) with |b| <= |a|/3, relative to |a| + |b|. The bound is dd_add_error.
#
# Every operation of the code is here; fast_two_sum is taken as what it is
# proven to give, hi + lo equal to the exact sum (its head is the larger
# here), so the result's value is sh + w. The roundings are to 53 bits with
# no underflow, as in the accurate sine and cosine, where every value stays
# far above the subnormals. Relative errors do not change with scale or a
# common sign, so ah in [1, 2] is all cases; b = rho·a takes either sign.
@rnd = float<53, ne>;

ah = rnd(ah_);
a = ah * (1 + alpha);
al = ah * alpha;
b = a * rho;
bh = b / (1 + beta);
bl = bh * beta;
size = a * (1 + |rho|); # |a| + |b|

sh rnd= ah + bh;
sl = -(sh - (ah + bh));
v rnd= al + bl;
w rnd= sl + v;
sum = sh + w;

{ ah in [1, 2] /\ rho in [-0x1.5555555555556p-2, 0x1.5555555555556p-2]
  /\ |alpha| <= 0x1p-53 /\ |beta| <= 0x1p-53
  -> (sum - (a + b)) / size in ? }

# The two roundings of the low parts, each relative to what it rounds.
(sum - (a + b)) / size -> (w - (sl + v)) / size + (v - (al + bl)) / size;
(sl + v) / size -> -((sh - (ah + bh)) / size) + v / size;
(ah + bh) / size -> (1 / (1 + alpha) + rho / (1 + beta)) / (1 + |rho|);
(al + bl) / size -> (alpha / (1 + alpha) + rho * beta / (1 + beta)) / (1 + |rho|);
$ rho in 256;
