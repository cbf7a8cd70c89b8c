#@ -Echange-threshold=0
# rotate_in_double (src/rotation/vector/phase_kernel.hpp): each product of a
# sample and c or s, two singles, is exact in double, whatever their class
# (any_samples.hpp): 24 + 24 significant bits, and a magnitude between
# 2^-298 and 2^256, inside the normal doubles. The bound is that the
# product's rounding to double moves it by nothing at all.
@single = float<ieee_32, ne>;
@rnd = float<ieee_64, ne>;

sample = single(sample_);
factor = single(factor_);
product rnd= sample * factor;

{ |sample| <= 0x1.fffffep127 /\ |factor| <= 0x1.fffffep127 -> product - sample * factor in ? }
