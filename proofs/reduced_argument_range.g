#@ -Echange-threshold=0
# reduce_cody_waite (src/rotation/common/phase_reduction.hpp): how large the
# reduced argument hi can be for 0 <= x < 2^45, the range the polynomials
# must cover. The bound is largest_reduced_argument (at most
# polynomial_domain, by a static_assert). Payne-Hanek's arguments stay below
# pi/4·(1 + 2^-100), well inside it.
#
# The operations are those of cody_waite.g.
@rnd = float<ieee_64, ne>;

half_pi_1 = 0x1.921fb54442d18p0;
half_pi_2 = 0x1.1a62633145c07p-54;
half_pi_3 = -0x1.f1976b7ed8fbcp-110;
two_over_pi = 0x1.45f306dc9c883p-1;
round_to_integer = 0x1.8p52;
largest_cody_waite_phase = 0x1p45;

x = rnd(x_);
y rnd= x * two_over_pi;
shifted rnd= y + round_to_integer;
k rnd= shifted - round_to_integer;
a1 = rnd(x - k * half_pi_1);
p2hi rnd= k * half_pi_2;
p2lo = k * half_pi_2 - p2hi;
s = a1 - p2hi;
shi = rnd(s);
slo = s - shi;
p3 rnd= k * half_pi_3;
rest rnd= (slo - p2lo) - p3;
hi rnd= shi + rest;

{ x / largest_cody_waite_phase in [0, 1] -> |hi| in ? }

x -> (x / largest_cody_waite_phase) * largest_cody_waite_phase;
k - y -> (k - (shifted - round_to_integer)) + (shifted - (y + round_to_integer));
x - k * half_pi_1 -> x * (1 - two_over_pi * half_pi_1) - (y - x * two_over_pi) * half_pi_1 - (k - y) * half_pi_1;
$ x in (0,
  0x1p-1, 0x1p0, 0x1p1, 0x1p2, 0x1p3, 0x1p4, 0x1p5, 0x1p6, 0x1p7, 0x1p8, 0x1p9, 0x1p10, 0x1p11, 0x1p12, 0x1p13, 
  0x1p14, 0x1p15, 0x1p16, 0x1p17, 0x1p18, 0x1p19, 0x1p20, 0x1p21, 0x1p22, 0x1p23, 0x1p24, 0x1p25, 0x1p26, 
  0x1p27, 0x1p28, 0x1p29, 0x1p30, 0x1p31, 0x1p32, 0x1p33, 0x1p34, 0x1p35, 0x1p36, 0x1p37, 0x1p38, 0x1p39, 
  0x1p40, 0x1p41, 0x1p42, 0x1p43, 0x1p44
);
