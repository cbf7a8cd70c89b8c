#@ -Echange-threshold=0
# reduce_cody_waite (src/rotation/common/phase_reduction.hpp): the relative
# error of hi + lo against r = x - k·pi/2, for 1/2 <= x < 2^45. The bound is
# cody_waite_error.
#
# Every operation of the code is here. The error-free transformations are
# taken as what they are proven to give: two_product's hi + lo = a·b and
# two_sum's hi + lo = a + b exactly (no underflow: every value here is a
# multiple of 2^-170 or zero). a1 = x - k·C1 is rounded once, as the fused
# multiply-add does; without one, the code forms it from the exact product
# k·C1 = h1 + l1, and Gappa proves both ways exact.
#
# The one fact from outside (F2): a double x in [1/2, 2^45) is at least
# 2^-100·x away from every nonzero multiple of pi/2, checked binade by binade
# by the tests PhaseSincosFacts; for k = 0, r = x. Below 1/2, k = 0 and hi = x,
# lo = 0 exactly.
@rnd = float<ieee_64, ne>;

half_pi_1 = 0x1.921fb54442d18p0;
half_pi_2 = 0x1.1a62633145c07p-54;
half_pi_3 = -0x1.f1976b7ed8fbcp-110;
half_pi_tail = 0x1.5p-164;
two_over_pi = 0x1.45f306dc9c883p-1;
round_to_integer = 0x1.8p52;
largest_cody_waite_phase = 0x1p45;

# The code.
x = rnd(x_);
y rnd= x * two_over_pi;
shifted rnd= y + round_to_integer;
k rnd= shifted - round_to_integer;
a1 = rnd(x - k * half_pi_1);
h1 rnd= k * half_pi_1;
l1 = k * half_pi_1 - h1;
a1_split rnd= (x - h1) - l1;
p2hi rnd= k * half_pi_2;
p2lo = k * half_pi_2 - p2hi;
s = a1 - p2hi;
shi = rnd(s);
slo = s - shi;
p3 rnd= k * half_pi_3;
low_parts rnd= slo - p2lo;
rest rnd= low_parts - p3;
rest_exact = (slo - p2lo) - p3;
hi rnd= shi + rest;
lo = (shi + rest) - hi;

# The true reduced argument, pi/2 = C1 + C2 + C3 + tail (half_pi_tail.sollya).
R = x - k * (half_pi_1 + half_pi_2 + half_pi_3 + half_pi_tail * theta);
E = (hi + lo) - R;

{ x / largest_cody_waite_phase in [0x1p-46, 1] /\ |theta| <= 1 /\ |R / x| >= 0x1p-100
  -> E / R in ? /\ a1 - (x - k * half_pi_1) in [0, 0] /\ a1_split - (x - k * half_pi_1) in [0, 0] }

# k is y rounded to an integer, and x - k·C1 is small.
k - y -> (k - (shifted - round_to_integer)) + (shifted - (y + round_to_integer));
x - k * half_pi_1 -> x * (1 - two_over_pi * half_pi_1) - (y - x * two_over_pi) * half_pi_1 - (k - y) * half_pi_1;
# The error in two parts: roundings relative to r, and terms of k·2^-160
# relative to x, which (F2) turns into terms relative to r.
x -> (x / largest_cody_waite_phase) * largest_cody_waite_phase;
R -> (R / x) * x;
E / R -> (a1 - (x - k * half_pi_1)) / R + (rest - (low_parts - p3)) / R + (low_parts - (slo - p2lo)) / R
         + ((k * half_pi_tail * theta - (p3 - k * half_pi_3)) / x) / (R / x);
(low_parts - p3) / R -> (low_parts - (slo - p2lo)) / R + rest_exact / R;
(slo - p2lo) / R -> -((shi - s) / R) - (p2lo / x) / (R / x);
rest_exact / R -> -((shi - s) / R) - ((p2lo + p3) / x) / (R / x);
s / R -> 1 + (a1 - (x - k * half_pi_1)) / R
         + ((-(p2hi - k * half_pi_2) + k * half_pi_3 + k * half_pi_tail * theta) / x) / (R / x);
# Without a fused multiply-add: x - h1 and the subtraction of l1 are exact.
a1_split - (x - k * half_pi_1) -> a1_split - ((x - h1) - l1);
x - h1 -> (x - k * half_pi_1) + l1;
k / x -> y / x + (k - y) / x;
y / x -> two_over_pi + (y - x * two_over_pi) / x;
$ x in (
  0x1.9p-1, 0x1p0, 0x1p1, 0x1p2, 0x1p3, 0x1p4, 0x1p5, 0x1p6, 0x1p7, 0x1p8, 0x1p9, 0x1p10, 0x1p11, 0x1p12, 
  0x1p13, 0x1p14, 0x1p15, 0x1p16, 0x1p17, 0x1p18, 0x1p19, 0x1p20, 0x1p21, 0x1p22, 0x1p23, 0x1p24, 0x1p25, 
  0x1p26, 0x1p27, 0x1p28, 0x1p29, 0x1p30, 0x1p31, 0x1p32, 0x1p33, 0x1p34, 0x1p35, 0x1p36, 0x1p37, 0x1p38, 
  0x1p39, 0x1p40, 0x1p41, 0x1p42, 0x1p43, 0x1p44
);
