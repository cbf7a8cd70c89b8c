#@ -Echange-threshold=0
# reduce_payne_hanek (src/rotation/common/phase_reduction.hpp): the relative
# error of hi + lo against r = f·pi/2, f being x·2/pi less the nearest
# integer. The bound is payne_hanek_error.
#
# The integer part is exact arithmetic on the bits of 2/pi; what it leaves is
# the fraction to 192 bits, within 2^-130·|f| of the true one (bits past the
# five words read and past the 192 kept: below 2^-192 + 2^-202, while
# |f| >= 2^-61.65 by (F1): every double is at least 2^-61 away from every
# nonzero multiple of pi/2). From there every step is here: the 128 bits kept
# after the leading zeros, the 53-bit head and the 64-bit tail cut from them,
# the tail rounded to double, and the double arithmetic of the product by
# C1 + C2, two_product exact and fast_two_sum's sum exact (its head is the
# larger). f > 0 is no loss: a negative fraction is negated exactly, and so
# is the result.
@rnd = float<ieee_64, ne>;

half_pi_1 = 0x1.921fb54442d18p0;
half_pi_2 = 0x1.1a62633145c07p-54;
half_pi_3 = -0x1.f1976b7ed8fbcp-110;
half_pi_tail = 0x1.5p-164;

# The code.
fraction = F * (1 + eta);
window = float<128, zr>(fraction);
f_hi = float<53, zr>(window);
f_117 = float<117, zr>(window);
f_lo = rnd(f_117 - f_hi);
head_hi rnd= f_hi * half_pi_1;
head_lo = f_hi * half_pi_1 - head_hi;
inner rnd= f_hi * half_pi_2 + f_lo * half_pi_1;
tail rnd= head_lo + inner;
r = head_hi + tail;

# The true reduced argument, pi/2 = C1 + C2 + C3 + tail (half_pi_tail.sollya).
R = F * (half_pi_1 + half_pi_2 + half_pi_3 + half_pi_tail * theta);

{ F in [0x1p-62, 0x1p-1] /\ |eta| <= 0x1p-130 /\ |theta| <= 1
  -> (r - R) / R in ? }

(r - R) / R -> ((r - R) / F) / (R / F);
r - R -> (tail - (head_lo + inner)) + (inner - (f_hi * half_pi_2 + f_lo * half_pi_1))
         + (f_hi + f_lo - F) * half_pi_1 + (f_hi - F) * half_pi_2 - F * (half_pi_3 + half_pi_tail * theta);
f_hi + f_lo - F -> (f_lo - (f_117 - f_hi)) + (f_117 - window) + (window - fraction) + F * eta;
f_hi - F -> (f_hi - window) + (window - fraction) + F * eta;
R / F -> half_pi_1 + half_pi_2 + half_pi_3 + half_pi_tail * theta;
$ F in (
  0x1p-61, 0x1p-60, 0x1p-59, 0x1p-58, 0x1p-57, 0x1p-56, 0x1p-55, 0x1p-54, 0x1p-53, 0x1p-52, 0x1p-51, 0x1p-50, 
  0x1p-49, 0x1p-48, 0x1p-47, 0x1p-46, 0x1p-45, 0x1p-44, 0x1p-43, 0x1p-42, 0x1p-41, 0x1p-40, 0x1p-39, 0x1p-38, 
  0x1p-37, 0x1p-36, 0x1p-35, 0x1p-34, 0x1p-33, 0x1p-32, 0x1p-31, 0x1p-30, 0x1p-29, 0x1p-28, 0x1p-27, 0x1p-26, 
  0x1p-25, 0x1p-24, 0x1p-23, 0x1p-22, 0x1p-21, 0x1p-20, 0x1p-19, 0x1p-18, 0x1p-17, 0x1p-16, 0x1p-15, 0x1p-14, 
  0x1p-13, 0x1p-12, 0x1p-11, 0x1p-10, 0x1p-9, 0x1p-8, 0x1p-7, 0x1p-6, 0x1p-5, 0x1p-4, 0x1p-3, 0x1p-2
);
