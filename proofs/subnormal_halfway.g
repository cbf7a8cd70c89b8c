#@ -Echange-threshold=0
# on_single_halfway (src/rotation/vector/any_samples.hpp): a magnitude v below
# 2^-126 is moved into [2^-126, 2^-125) by adding 2^-126, where the dropped
# bits of a double see the grid of subnormal singles. The sum is exact when v
# is a multiple of 2^-178, as every halfway point (2k + 1)·2^-150 is, and
# subtracting 2^-126 again is always exact (Sterbenz), so comparing the
# difference with v tells whether the sum was. The bound: the distance
# between that difference and v for such a v, none; and for any v below
# 2^-126, the difference is exact.
@rnd = float<ieee_64, ne>;

smallest_normal_single = 0x1p-126;

v = rnd(v_);
moved rnd= v + smallest_normal_single;
back rnd= moved - smallest_normal_single;
any = rnd(any_);
any_moved rnd= any + smallest_normal_single;
any_back = rnd(any_moved - smallest_normal_single);

{ v in [0, 0x1.ffffffffffffep-127] /\ @FIX(v, -178) /\ any in [0, 0x1p-126]
  -> back - v in ? /\ any_back - (any_moved - smallest_normal_single) in [0, 0] }

back - v -> (back - (moved - smallest_normal_single)) + (moved - (v + smallest_normal_single));
