#pragma once
// The worst sincos a kernel may be given: for each phase, the reference's
// extended result (what the reference model rounds to single) pushed by the
// full trig_error_ulps, in units of the last place of the returned double,
// toward the nearest point halfway between two singles, and across it when
// the bound allows. Any result of the real sincos is at least this close to
// the reference, so a kernel that stays bit-exact with this one in place of
// sincos_of_phase (and counts more lanes in doubt) relies on nothing but the
// bound and the doubt test.
//
// Kernels are templates over a SinCos functor mapping a vector of W phases
// to {sin, cos}; their tests plug this one in where the build passes
// sincos_of_phase, for example
//   rotate_phases_vector<8>(in, out, phases, n, worst_sincos<vd8>{}, stats);
// and compare the output with rotate_block_reference bit for bit. Kernels
// that carry sin and cos onwards by a recurrence add their own bound to the
// seed's; the seed may still come from here.
#include "extended_value.hpp"
#include "rotation/reference/extended_sincos.hpp"
#include "rotation/vector/phase_sincos.hpp"

#include <cmath>
#include <limits>

namespace wavrot_test {

// The double within trig_error_ulps of its own ulps of e that lies farthest
// from e toward the halfway point between singles nearest to e. Values below
// the normal singles and non-finite ones come back rounded, unpushed: the
// doubt test sends those to the reference anyway.
inline double push_toward_halfway(long double e) {
  const double rounded = static_cast<double>(e);
  if (!std::isfinite(rounded) || std::fabs(rounded) < 0x1p-126) return rounded;
  const float nearest = static_cast<float>(e);
  const long double infinity = std::numeric_limits<long double>::infinity();
  const float neighbour = e >= nearest ? std::nextafter(nearest, static_cast<float>(infinity))
                                       : std::nextafter(nearest, -static_cast<float>(infinity));
  const long double halfway = (static_cast<long double>(nearest) + neighbour) / 2; // exact
  const double direction = halfway >= e ? std::numeric_limits<double>::infinity()
                                        : -std::numeric_limits<double>::infinity();
  const auto ulp = [](double d) { return std::ldexp(1.0, std::ilogb(d) - 52); };
  const long double bound = static_cast<long double>(wavrot::simd::trig_error_ulps);
  double d = rounded;
  for (;;) {
    const double next = std::nextafter(d, direction);
    if (std::fabs(static_cast<long double>(next) - e) > bound * ulp(next)) return d;
    d = next;
  }
}

// SinCos functor: {sin, cos} of each lane, pushed as above.
template <class vd>
struct worst_sincos {
  wavrot::fp::sin_cos<vd> operator()(vd phase) const {
    wavrot::fp::sin_cos<vd> r;
    for (int l = 0; l < int(sizeof(vd) / sizeof(double)); ++l) {
      const auto reference = wavrot::reference::sincos_extended(phase[l]);
      r.sin[l] = push_toward_halfway(wavrot_test::long_double_of(reference.sin));
      r.cos[l] = push_toward_halfway(wavrot_test::long_double_of(reference.cos));
    }
    return r;
  }
};

} // namespace wavrot_test
