#@ -Echange-threshold=0
# Tiny phases in the kernels (src/rotation/vector/tiny_phase.hpp), |x| below
# kernel_tiny_phase: how far the reference's extended sin x lies from x,
# relative to x, and how far its cos x lies below 1. The sine must stay
# within half the spacing of doubles at x, 2^-53·|x|, so that no point
# halfway between two singles but x itself lies between the two; the cosine
# within 2^-25 of 1, where the nearest such point lies.
#
# sin x and cos x lie between the partial sums of their alternating series,
# and the reference's values are them correctly rounded to extended. x > 0 is
# no loss: sin is odd and cos even.
kernel_tiny_phase = 0x1p-26;

x = float<ieee_64, ne>(x_);
sine = x - x * x * x * s3;
cosine = 1 - x * x * c2;
reference_sine = float<x86_80, ne>(sine);
reference_cosine = float<x86_80, ne>(cosine);

{ x / kernel_tiny_phase in [0x1p-1100, 1] /\ s3 in [0, 0x1.5555555555556p-3] /\ c2 in [0, 0.5]
  -> (reference_sine - x) / x in ? /\ 1 - reference_cosine in ? }

x -> (x / kernel_tiny_phase) * kernel_tiny_phase;
(reference_sine - x) / x -> (reference_sine - sine) / x - x * x * s3;
sine / x -> 1 - x * x * s3;
1 - reference_cosine -> -(reference_cosine - cosine) + x * x * c2;
