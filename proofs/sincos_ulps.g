#@ -Echange-threshold=0
# sincos_of_phase (src/rotation/vector/phase_sincos.hpp): how far its double
# d lies from the reference's extended value, in units of the last place of
# d. The bound is trig_error_ulps, which the doubt test's window takes.
#
# The value before the last rounding, v, is within evaluation_error of the
# true value at the computed reduced argument (sin_polynomial.g,
# cos_polynomial.g), and that within the reduction's effect of the true
# value t at the exact one: sin moves by at most |dr| <= reduction_error·|r|,
# which is at most 1.1143·reduction_error·|sin r| (sin_reduction); cos by
# less (cos_reduction). polynomial_approximation.sollya bounds both factors. The sine's figures are the larger, so they are the
# ones here. d = RN(v), and the reference is t correctly rounded to extended,
# within reference_relative_error of it.
#
# Relative errors do not change with scale, so one binade of d, [1, 2), is
# all cases: results pass the doubt test only from 2^-126 up, far above the
# subnormal doubles. v from 1 - 2^-54 rounds to 1 or above, and v up to
# 2 - 2^-53 to 2 or below (2 has a larger unit still).
@rnd = float<ieee_64, ne>;

sin_evaluation_error = 0x1.4f647fb05019fp-54;
sin_reduction = 0x1.0b6e978d4fdf4p-58;
reference_relative_error = 0x1p-64;

eta = sin_reduction * rho + sin_evaluation_error * eps + sin_reduction * rho * sin_evaluation_error * eps;
v = t * (1 + eta);
d = rnd(v);
reference = t * (1 + reference_relative_error * delta);

{ v in [0x1.fffffffffffff8p-1, 0x1.fffffffffffff8p0] /\ |rho| <= 1 /\ |eps| <= 1 /\ |delta| <= 1
  -> (d - reference) * 0x1p52 in ? }

t -> v / (1 + eta);
d - reference -> (d - v) + t * eta - t * reference_relative_error * delta;
