#@ -Echange-threshold=0
# rotate_group_by_certain_turn (src/rotation/vector/phase_kernel.hpp, proof in
# doubt_tests.hpp): turned by c and s that passed the recurrence's window test
# (a unit of at least smallest_turn_unit), samples that are zero or ordinary
# (at least smallest_ordinary_sample) give x = a·c - b·s and its double on the
# grid of 2^-126: zero, or at least the smallest normal single, never among
# the subnormal singles. The bound is the distance from that grid: none.
#
# A unit of at least 2^-41 is @FIX(c, -41); a single of at least 2^-62, or
# zero, is @FIX(a, -85).
@single = float<ieee_32, ne>;
@rnd = float<ieee_64, ne>;
@grid = fixed<-126, ne>;

smallest_turn_unit = 0x1p-41;
smallest_ordinary_sample = 0x1p-62;

a = single(a_);
b = single(b_);
c = single(c_);
s = single(s_);
x rnd= a * c - b * s;

{ @FIX(a, -85) /\ @FIX(b, -85) /\ @FIX(c, -41) /\ @FIX(s, -41)
  /\ |a| <= 0x1.fffffep127 /\ |b| <= 0x1.fffffep127 /\ |c| <= 1 /\ |s| <= 1
  -> x - grid(x) in ? }
