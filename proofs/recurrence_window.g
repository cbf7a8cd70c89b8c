#@ -Echange-threshold=0
# recurrence_single (src/rotation/vector/run_kernel.hpp): the window test
# forms z - window and z + window in double. Their rounding must stay inside
# what the window holds beyond recurrence_error_bound: the bound is
# recurrence_window - recurrence_error_bound.
#
# z is a part of the recurrence's (cos, sin), within recurrence_error_bound of
# one of magnitude at most 1, so |z| <= 1 + 2^-43.
@rnd = float<ieee_64, ne>;

recurrence_window = 0x1.008p-43;

z = rnd(z_);
low rnd= z - recurrence_window;

{ z in [-0x1.00000000002p0, 0x1.00000000002p0] -> low - (z - recurrence_window) in ? }
