#@ -Echange-threshold=0
# cos_of_reduced (src/rotation/vector/sincos_polynomial.hpp): the relative
# error of w + (m + rest), the value before its last rounding, against the
# true cos(a + b). The bound is cos_evaluation_error.
#
# Every rounding of the code is here, in its order; the exact square z + zl
# of two_product is the fused multiply-add's single rounding of a·a - z (the
# build without one gets the same bits by Dekker's product). a is a double in
# [0, R] (cos is even); b, the reduction's low part, is at most half an ulp of
# a. Nothing is assumed exact that the code only claims to be: 1 - w, the
# tail and z/2 keep their roundings, and the tail's exactness, if Gappa sees
# it, only tightens the result.
@rnd = float<ieee_64, ne>;

C1 = 0x1.5555555555549p-5;
C2 = -0x1.6c16c16c14ba8p-10;
C3 = 0x1.a01a019c1e90bp-16;
C4 = -0x1.27e4f79f04046p-22;
C5 = 0x1.1ee9a2fa2caffp-29;
C6 = -0x1.8f88c4cfb5802p-37;
polynomial_domain = 0x1.98p-1;
cos_approximation_error = 0x1.56p-64;

# The code.
a = rnd(a_);
b = a * beta;
zhi rnd= a * a;
zlo = rnd(a * a - zhi);
half_z rnd= 0.5 * zhi;
w rnd= 1 - half_z;
tail rnd= (1 - w) - half_z;
d5 rnd= C6 * zhi + C5;
d4 rnd= d5 * zhi + C4;
d3 rnd= d4 * zhi + C3;
d2 rnd= d3 * zhi + C2;
c rnd= d2 * zhi + C1;
m rnd= (zhi * zhi) * c;
rest rnd= (tail - 0.5 * zlo) - a * b;
mr rnd= m + rest;
v = w + mr;

# The same without rounding: P is the polynomial itself.
Z = a * a;
D5 = C6 * Z + C5;
D4 = D5 * Z + C4;
D3 = D4 * Z + C3;
D2 = D3 * Z + C2;
C = D2 * Z + C1;
M = (Z * Z) * C;
REST = ((1 - w) - half_z - 0.5 * zlo) - a * b;
P = 1 - 0.5 * Z + M;

# The true values. P is within cos_approximation_error of cos a, relative
# to it (polynomial_approximation.sollya); sin a, cos b and sin b lie between
# the partial sums of their alternating series.
eps_poly = cos_approximation_error * theta;
CA = P / (1 + eps_poly);
SA = a - a * a * a * s3;
cb = 1 - b * b * c2;
sb = b - b * b * b * s3b;
T = CA * cb - SA * sb;

{ a / polynomial_domain in [0, 1] /\ |beta| <= 0x1p-53 /\ |theta| <= 1
  /\ s3 in [0, 0x1.5555555555556p-3] /\ c2 in [0, 0.5] /\ s3b in [0, 0x1.5555555555556p-3]
  -> (v - T) / T in ? }

a -> (a / polynomial_domain) * polynomial_domain;
v - T -> (mr - (m + rest)) + (m - M) + (rest - REST) + (w + REST + M - T);
w + REST + M - T -> (0.5 * zhi - half_z) - 0.5 * (zlo - (a * a - zhi)) + (P - CA)
                    + CA * b * b * c2 - a * a * a * s3 * b - a * b * b * b * s3b + a * a * a * s3 * b * b * b * s3b;
P - CA -> P * eps_poly / (1 + eps_poly);
$ a in 64;
