#@ -Echange-threshold=0
# sin_of_reduced (src/rotation/vector/sincos_polynomial.hpp): the relative
# error of a + (m + n), the value before its last rounding, against the true
# sin(a + b). The bound is sin_evaluation_error.
#
# Every rounding of the code is here, in its order. a is a double with
# 2^-127·R <= a <= R (sin is odd and the roundings symmetric, so a > 0 is no
# loss); b, the reduction's low part, is at most half an ulp of a. Below
# 2^-127 no result passes the doubt test (it takes |sin| >= 2^-126), and above
# it no operation but b·w can underflow, which the double format here covers.
@rnd = float<ieee_64, ne>;

S1 = -0x1.5555555555555p-3;
S2 = 0x1.111111111108fp-7;
S3 = -0x1.a01a01a007e88p-13;
S4 = 0x1.71de3a41be249p-19;
S5 = -0x1.ae643fa1509fcp-26;
S6 = 0x1.6116411ca2552p-33;
S7 = -0x1.a631c1829e4cbp-41;
polynomial_domain = 0x1.98p-1;
sin_approximation_error = 0x1.24p-63;

# The code.
a = rnd(a_);
b = a * beta;
z rnd= a * a;
q6 rnd= S7 * z + S6;
q5 rnd= q6 * z + S5;
q4 rnd= q5 * z + S4;
q3 rnd= q4 * z + S3;
q2 rnd= q3 * z + S2;
s rnd= q2 * z + S1;
az rnd= a * z;
m rnd= az * s;
w rnd= 1 - 0.5 * z;
n rnd= b * w;
mn rnd= m + n;
v = a + mn;

# The same without rounding: P is the polynomial itself.
Z = a * a;
Q6 = S7 * Z + S6;
Q5 = Q6 * Z + S5;
Q4 = Q5 * Z + S4;
Q3 = Q4 * Z + S3;
Q2 = Q3 * Z + S2;
S = Q2 * Z + S1;
M = (a * Z) * S;
N = b * (1 - 0.5 * Z);
MN = M + N;
P = a + M;

# The true values. P is within sin_approximation_error of sin a, relative
# to it (polynomial_approximation.sollya); cos a, cos b and sin b lie between
# the partial sums of their alternating series.
eps_poly = sin_approximation_error * theta;
SA = P / (1 + eps_poly);
CA = 1 - 0.5 * Z + Z * Z * c4;
cb = 1 - b * b * c2;
sb = b - b * b * b * s3;
T = SA * cb + CA * sb;

{ a / polynomial_domain in [0x1p-127, 1] /\ |beta| <= 0x1p-53 /\ |theta| <= 1
  /\ c4 in [0, 0x1.5555555555556p-5] /\ c2 in [0, 0.5] /\ s3 in [0, 0x1.5555555555556p-3]
  -> (v - T) / T in ? }

a -> (a / polynomial_domain) * polynomial_domain;
v - T -> (mn - MN) + (MN + a - T);
MN + a - T -> (P - SA) + SA * b * b * c2 - Z * Z * c4 * b + CA * b * b * b * s3;
P - SA -> P * eps_poly / (1 + eps_poly);
# Binade by binade, and finely where the roundings weigh most.
$ a in (
  0x1p-126, 0x1p-125, 0x1p-124, 0x1p-123, 0x1p-122, 0x1p-121, 0x1p-120, 0x1p-119, 0x1p-118, 0x1p-117, 0x1p-116, 
  0x1p-115, 0x1p-114, 0x1p-113, 0x1p-112, 0x1p-111, 0x1p-110, 0x1p-109, 0x1p-108, 0x1p-107, 0x1p-106, 0x1p-105, 
  0x1p-104, 0x1p-103, 0x1p-102, 0x1p-101, 0x1p-100, 0x1p-99, 0x1p-98, 0x1p-97, 0x1p-96, 0x1p-95, 0x1p-94, 
  0x1p-93, 0x1p-92, 0x1p-91, 0x1p-90, 0x1p-89, 0x1p-88, 0x1p-87, 0x1p-86, 0x1p-85, 0x1p-84, 0x1p-83, 0x1p-82, 
  0x1p-81, 0x1p-80, 0x1p-79, 0x1p-78, 0x1p-77, 0x1p-76, 0x1p-75, 0x1p-74, 0x1p-73, 0x1p-72, 0x1p-71, 0x1p-70, 
  0x1p-69, 0x1p-68, 0x1p-67, 0x1p-66, 0x1p-65, 0x1p-64, 0x1p-63, 0x1p-62, 0x1p-61, 0x1p-60, 0x1p-59, 0x1p-58, 
  0x1p-57, 0x1p-56, 0x1p-55, 0x1p-54, 0x1p-53, 0x1p-52, 0x1p-51, 0x1p-50, 0x1p-49, 0x1p-48, 0x1p-47, 0x1p-46, 
  0x1p-45, 0x1p-44, 0x1p-43, 0x1p-42, 0x1p-41, 0x1p-40, 0x1p-39, 0x1p-38, 0x1p-37, 0x1p-36, 0x1p-35, 0x1p-34, 
  0x1p-33, 0x1p-32, 0x1p-31, 0x1p-30, 0x1p-29, 0x1p-28, 0x1p-27, 0x1p-26, 0x1p-25, 0x1p-24, 0x1p-23, 0x1p-22, 
  0x1p-21, 0x1p-20, 0x1p-19, 0x1p-18, 0x1p-17, 0x1p-16, 0x1p-15, 0x1p-14, 0x1p-13, 0x1p-12, 0x1p-11, 0x1p-10, 
  0x1p-9, 0x1p-8, 0x1p-7, 0x1p-6, 0x1p-5, 0x1.0000000000000p-4, 0x1.1000000000000p-4, 0x1.2100000000000p-4, 
  0x1.3310000000000p-4, 0x1.4641000000000p-4, 0x1.5aa5100000000p-4, 0x1.704f610000000p-4, 0x1.8754571000000p-4, 
  0x1.9fc99c8100000p-4, 0x1.b9c6364910000p-4, 0x1.d56299ada1000p-4, 0x1.f2b8c3487b100p-4, 0x1.08f227be81608p-3, 
  0x1.19814a3a69768p-3, 0x1.2b195ede100dep-3, 0x1.3dcaf4cbf10ecp-3, 0x1.51a7a418b01fbp-3, 0x1.66c21e5a3b21bp-3, 
  0x1.7d2e403fded3dp-3, 0x1.95012443dcc11p-3, 0x1.ae5136881a8d2p-3, 0x1.c93649f09c35fp-3, 0x1.e5c9ae8fa5f95p-3, 
  0x1.021324bc502c7p-2, 0x1.12345708152f3p-2, 0x1.23579c7896822p-2, 0x1.358d16401fea4p-2, 0x1.48e5e7a421e8ep-2, 
  0x1.5d74461e64077p-2, 0x1.734b8a804a47ep-2, 0x1.8a8043284eec6p-2, 0x1.a328475ad3db2p-2, 0x1.bd5acbd08118dp-2, 
  0x1.d930788d892a6p-2, 0x1.f6c3801661bd0p-2, 0x1.0b17dc0be3ec6p-1, 0x1.1bc959cca22b2p-1, 0x1.2d85ef696c4ddp-1, 
  0x1.405e4e600312bp-1, 0x1.546433460343ep-1, 0x1.69aa767a63782p-1, 0x1.80451de209afap-1
);
