#@ -Echange-threshold=0
# accurate_sincos (src/rotation/reference/accurate_sincos.hpp), its cosine: the
# relative error of cos_r = Q against the true cos of the exact reduced
# argument. The bound is accurate_sincos_error.
#
# Every operation of taylor_sums is here, step by step: Horner's rule in
# double from the last term down to first_double_term (7), then in
# double-double, each dd_multiply and dd_add_smaller written out rounding by
# rounding, two_product and fast_two_sum taken as what they are proven to
# give (hi + lo equal to the exact product and sum; each fast_two_sum's head
# is the larger, as the static_asserts on sums_dominated check). The square z =
# dd_multiply(r, r) is within dd_multiply_error
# of the exact value, relative to it (dd_multiply.g). The sums as evaluated,
# with exact arithmetic, are within cosine_approximation of the true function
# (taylor_approximation.sollya).
#
# r = rh + rl is what the reduction leaves (|rl| <= ulp(rh)/2), within
# payne_hanek_error of the exact reduced argument rt, relative to it (zero
# when no reduction is needed). The true function moves by at most |r - rt|
# times |sin|, below 2·|rt|·|r - rt|.
# Every value here stays far above the subnormals.
@rnd = float<ieee_64, ne>;

cosine_hi_0 = 0x1p+0;
cosine_lo_0 = 0;
cosine_hi_1 = -0x1p-1;
cosine_lo_1 = 0;
cosine_hi_2 = 0x1.5555555555555p-5;
cosine_lo_2 = 0x1.5555555555555p-59;
cosine_hi_3 = -0x1.6c16c16c16c17p-10;
cosine_lo_3 = 0x1.f49f49f49f49fp-65;
cosine_hi_4 = 0x1.a01a01a01a01ap-16;
cosine_lo_4 = 0x1.a01a01a01a01ap-76;
cosine_hi_5 = -0x1.27e4fb7789f5cp-22;
cosine_lo_5 = -0x1.cbbc05b4fa99ap-76;
cosine_hi_6 = 0x1.1eed8eff8d898p-29;
cosine_lo_6 = -0x1.2aec959e14c06p-83;
cosine_hi_7 = -0x1.93974a8c07c9dp-37;
cosine_hi_8 = 0x1.ae7f3e733b81fp-45;
cosine_hi_9 = -0x1.6827863b97d97p-53;
cosine_hi_10 = 0x1.e542ba4020225p-62;
cosine_hi_11 = -0x1.0ce396db7f853p-70;
cosine_hi_12 = 0x1.f2cf01972f578p-80;
cosine_hi_13 = -0x1.88e85fc6a4e5ap-89;
largest_reduced = 0x1.921fb54442d19p-1;
dd_multiply_error = 0x1.0000000000002p-103;
payne_hanek_error = 0x1p-100;
cosine_approximation = 0x1.91f0694fc4e72p-97;

# The reduced argument and its square.
rh = rnd(rh_);
rl = rh * beta;
r = rh + rl;
square = r * r;
zc = square * (1 + dd_multiply_error * theta_z);
zh = rnd(zc);
zl = -(zh - zc);

# Horner in double: q_j = a_j.hi + z.hi·q_(j+1); Q_j the same on the exact
# square, without rounding.
q13 = cosine_hi_13;
Q13 = cosine_hi_13;
t12 rnd= zh * q13;
q12 rnd= cosine_hi_12 + t12;
Q12 = cosine_hi_12 + square * Q13;
t11 rnd= zh * q12;
q11 rnd= cosine_hi_11 + t11;
Q11 = cosine_hi_11 + square * Q12;
t10 rnd= zh * q11;
q10 rnd= cosine_hi_10 + t10;
Q10 = cosine_hi_10 + square * Q11;
t9 rnd= zh * q10;
q9 rnd= cosine_hi_9 + t9;
Q9 = cosine_hi_9 + square * Q10;
t8 rnd= zh * q9;
q8 rnd= cosine_hi_8 + t8;
Q8 = cosine_hi_8 + square * Q9;
t7 rnd= zh * q8;
q7 rnd= cosine_hi_7 + t7;
Q7 = cosine_hi_7 + square * Q8;

# Horner in double-double from the double sum: p_j = ph_j + pl_j =
# dd_add_smaller(a_j, dd_multiply(z, p_(j+1))); P_j the same on the exact
# square, without rounding.
ph7 = q7;
P7 = Q7;
# step 6
mph6 rnd= zh * ph7;
mpl6 = -(mph6 - zh * ph7);
cross6 rnd= zl * ph7;
mt6 rnd= mpl6 + cross6;
mhi6 rnd= mph6 + mt6;
mlo6 = -(mhi6 - (mph6 + mt6));
sh6 rnd= cosine_hi_6 + mhi6;
sl6 = -(sh6 - (cosine_hi_6 + mhi6));
v6 rnd= cosine_lo_6 + mlo6;
w6 rnd= sl6 + v6;
ph6 rnd= sh6 + w6;
pl6 = -(ph6 - (sh6 + w6));
P6 = (cosine_hi_6 + cosine_lo_6) + square * P7;
# step 5
mph5 rnd= zh * ph6;
mpl5 = -(mph5 - zh * ph6);
cross5 rnd= zh * pl6 + zl * ph6;
mt5 rnd= mpl5 + cross5;
mhi5 rnd= mph5 + mt5;
mlo5 = -(mhi5 - (mph5 + mt5));
sh5 rnd= cosine_hi_5 + mhi5;
sl5 = -(sh5 - (cosine_hi_5 + mhi5));
v5 rnd= cosine_lo_5 + mlo5;
w5 rnd= sl5 + v5;
ph5 rnd= sh5 + w5;
pl5 = -(ph5 - (sh5 + w5));
P5 = (cosine_hi_5 + cosine_lo_5) + square * P6;
# step 4
mph4 rnd= zh * ph5;
mpl4 = -(mph4 - zh * ph5);
cross4 rnd= zh * pl5 + zl * ph5;
mt4 rnd= mpl4 + cross4;
mhi4 rnd= mph4 + mt4;
mlo4 = -(mhi4 - (mph4 + mt4));
sh4 rnd= cosine_hi_4 + mhi4;
sl4 = -(sh4 - (cosine_hi_4 + mhi4));
v4 rnd= cosine_lo_4 + mlo4;
w4 rnd= sl4 + v4;
ph4 rnd= sh4 + w4;
pl4 = -(ph4 - (sh4 + w4));
P4 = (cosine_hi_4 + cosine_lo_4) + square * P5;
# step 3
mph3 rnd= zh * ph4;
mpl3 = -(mph3 - zh * ph4);
cross3 rnd= zh * pl4 + zl * ph4;
mt3 rnd= mpl3 + cross3;
mhi3 rnd= mph3 + mt3;
mlo3 = -(mhi3 - (mph3 + mt3));
sh3 rnd= cosine_hi_3 + mhi3;
sl3 = -(sh3 - (cosine_hi_3 + mhi3));
v3 rnd= cosine_lo_3 + mlo3;
w3 rnd= sl3 + v3;
ph3 rnd= sh3 + w3;
pl3 = -(ph3 - (sh3 + w3));
P3 = (cosine_hi_3 + cosine_lo_3) + square * P4;
# step 2
mph2 rnd= zh * ph3;
mpl2 = -(mph2 - zh * ph3);
cross2 rnd= zh * pl3 + zl * ph3;
mt2 rnd= mpl2 + cross2;
mhi2 rnd= mph2 + mt2;
mlo2 = -(mhi2 - (mph2 + mt2));
sh2 rnd= cosine_hi_2 + mhi2;
sl2 = -(sh2 - (cosine_hi_2 + mhi2));
v2 rnd= cosine_lo_2 + mlo2;
w2 rnd= sl2 + v2;
ph2 rnd= sh2 + w2;
pl2 = -(ph2 - (sh2 + w2));
P2 = (cosine_hi_2 + cosine_lo_2) + square * P3;
# step 1
mph1 rnd= zh * ph2;
mpl1 = -(mph1 - zh * ph2);
cross1 rnd= zh * pl2 + zl * ph2;
mt1 rnd= mpl1 + cross1;
mhi1 rnd= mph1 + mt1;
mlo1 = -(mhi1 - (mph1 + mt1));
sh1 rnd= cosine_hi_1 + mhi1;
sl1 = -(sh1 - (cosine_hi_1 + mhi1));
v1 rnd= cosine_lo_1 + mlo1;
w1 rnd= sl1 + v1;
ph1 rnd= sh1 + w1;
pl1 = -(ph1 - (sh1 + w1));
P1 = (cosine_hi_1 + cosine_lo_1) + square * P2;
# step 0
mph0 rnd= zh * ph1;
mpl0 = -(mph0 - zh * ph1);
cross0 rnd= zh * pl1 + zl * ph1;
mt0 rnd= mpl0 + cross0;
mhi0 rnd= mph0 + mt0;
mlo0 = -(mhi0 - (mph0 + mt0));
sh0 rnd= cosine_hi_0 + mhi0;
sl0 = -(sh0 - (cosine_hi_0 + mhi0));
v0 rnd= cosine_lo_0 + mlo0;
w0 rnd= sl0 + v0;
ph0 rnd= sh0 + w0;
pl0 = -(ph0 - (sh0 + w0));
P0 = (cosine_hi_0 + cosine_lo_0) + square * P1;

# The result, and the true cosine of the exact reduced argument.
value = ph0 + pl0;
true_at_r = P0 / (1 + cosine_approximation * theta_a);
true_value = true_at_r - 2 * payne_hanek_error * square * theta_t;

{ rh / largest_reduced in [0, 1] /\ |beta| <= 0x1p-53 /\ |theta_z| <= 1
  /\ |theta_a| <= 1 /\ |theta_t| <= 1
  -> (value - true_value) / true_value in ? }

rh -> (rh / largest_reduced) * largest_reduced;
value - true_value -> ((ph0 + pl0) - P0) + P0 * cosine_approximation * theta_a / (1 + cosine_approximation * theta_a)
    + 2 * payne_hanek_error * square * theta_t;

# Each step's error: its own roundings, the error of z, and the error
# carried from the step before.
zh - square -> (zh - zc) + (zc - square);
zc - square -> square * dd_multiply_error * theta_z;
q12 - Q12 -> (q12 - (cosine_hi_12 + t12)) + (t12 - zh * q13) + (zh - square) * q13 + square * (q13 - Q13);
q11 - Q11 -> (q11 - (cosine_hi_11 + t11)) + (t11 - zh * q12) + (zh - square) * q12 + square * (q12 - Q12);
q10 - Q10 -> (q10 - (cosine_hi_10 + t10)) + (t10 - zh * q11) + (zh - square) * q11 + square * (q11 - Q11);
q9 - Q9 -> (q9 - (cosine_hi_9 + t9)) + (t9 - zh * q10) + (zh - square) * q10 + square * (q10 - Q10);
q8 - Q8 -> (q8 - (cosine_hi_8 + t8)) + (t8 - zh * q9) + (zh - square) * q9 + square * (q9 - Q9);
q7 - Q7 -> (q7 - (cosine_hi_7 + t7)) + (t7 - zh * q8) + (zh - square) * q8 + square * (q8 - Q8);
(ph6 + pl6) - P6 -> (w6 - (sl6 + v6)) + (v6 - (cosine_lo_6 + mlo6)) + (mt6 - (mpl6 + cross6))
    + (cross6 - zl * ph7) + (zc - square) * ph7 + square * (ph7 - P7);
(ph5 + pl5) - P5 -> (w5 - (sl5 + v5)) + (v5 - (cosine_lo_5 + mlo5)) + (mt5 - (mpl5 + cross5))
    + (cross5 - (zh * pl6 + zl * ph6)) - zl * pl6 + (zc - square) * (ph6 + pl6) + square * ((ph6 + pl6) - P6);
(ph4 + pl4) - P4 -> (w4 - (sl4 + v4)) + (v4 - (cosine_lo_4 + mlo4)) + (mt4 - (mpl4 + cross4))
    + (cross4 - (zh * pl5 + zl * ph5)) - zl * pl5 + (zc - square) * (ph5 + pl5) + square * ((ph5 + pl5) - P5);
(ph3 + pl3) - P3 -> (w3 - (sl3 + v3)) + (v3 - (cosine_lo_3 + mlo3)) + (mt3 - (mpl3 + cross3))
    + (cross3 - (zh * pl4 + zl * ph4)) - zl * pl4 + (zc - square) * (ph4 + pl4) + square * ((ph4 + pl4) - P4);
(ph2 + pl2) - P2 -> (w2 - (sl2 + v2)) + (v2 - (cosine_lo_2 + mlo2)) + (mt2 - (mpl2 + cross2))
    + (cross2 - (zh * pl3 + zl * ph3)) - zl * pl3 + (zc - square) * (ph3 + pl3) + square * ((ph3 + pl3) - P3);
(ph1 + pl1) - P1 -> (w1 - (sl1 + v1)) + (v1 - (cosine_lo_1 + mlo1)) + (mt1 - (mpl1 + cross1))
    + (cross1 - (zh * pl2 + zl * ph2)) - zl * pl2 + (zc - square) * (ph2 + pl2) + square * ((ph2 + pl2) - P2);
(ph0 + pl0) - P0 -> (w0 - (sl0 + v0)) + (v0 - (cosine_lo_0 + mlo0)) + (mt0 - (mpl0 + cross0))
    + (cross0 - (zh * pl1 + zl * ph1)) - zl * pl1 + (zc - square) * (ph1 + pl1) + square * ((ph1 + pl1) - P1);
