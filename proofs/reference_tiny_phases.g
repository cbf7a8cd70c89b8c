#@ -Echange-threshold=0
# Tiny phases in the reference (src/rotation/reference/extended_sincos.cpp), |x|
# below reference_tiny_phase: how far sin x lies from x, relative to x, and
# cos x from 1. Both must stay within 2^-65 (relative to x, and below 1),
# the least distance from x and from 1 to a midpoint between extended values,
# so that sin x rounds to x and cos x to 1 (the midpoint 1 - 2^-65 itself
# rounds to 1, the even one of its neighbours).
#
# sin x and cos x lie between the partial sums of their alternating series.
# x > 0 is no loss: sin is odd and cos even.
reference_tiny_phase = 0x1p-32;

x = float<ieee_64, ne>(x_);
sine = x - x * x * x * s3;
cosine = 1 - x * x * c2;

{ x / reference_tiny_phase in [0x1p-1100, 1] /\ s3 in [0, 0x1.5555555555556p-3] /\ c2 in [0, 0.5]
  -> (x - sine) / x in ? /\ 1 - cosine in ? }

x -> (x / reference_tiny_phase) * reference_tiny_phase;
(x - sine) / x -> x * x * s3;
1 - cosine -> x * x * c2;
