#@ -Echange-threshold=0
# certain_rounding (src/rotation/reference/extended_sincos.cpp): how wide the
# window around hi + lo must be for the true value t to lie inside it, in
# units of |hi|. The bound is rounding_test_window.
#
# t is within accurate_sincos_error of v = hi + lo, relative to t
# (accurate_sine.g, accurate_cosine.g), and |lo| <= ulp(hi)/2. The window
# w·|hi| is exact (w is a power of two, hi far above the subnormals) and
# lo - w·|hi| is rounded to double. The low end hi + RN(lo - w·|hi|) lies at
# or below t exactly when
#   need = ((v - t) + (RN(lo - w·|hi|) - (lo - w·|hi|))) / |hi| <= w,
# and the high end mirrors it. hi in [1, 2] is all cases: no step depends on
# the scale, and a negative hi mirrors a positive one.
@rnd = float<ieee_64, ne>;

accurate_sincos_error = 0x1p-92;
rounding_test_window = 0x1p-91;

hi = rnd(hi_);
lo = hi * beta;
v = hi + lo;
t = v / (1 + accurate_sincos_error * theta);
window = rounding_test_window * hi;
low rnd= lo - window;
need = ((v - t) + (low - (lo - window))) / hi;

{ hi in [1, 2] /\ |beta| <= 0x1p-53 /\ |theta| <= 1 -> need in ? }

need -> (1 + beta) * accurate_sincos_error * theta / (1 + accurate_sincos_error * theta) + (low - (lo - window)) / hi;
