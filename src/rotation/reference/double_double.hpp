#pragma once
// Double-double arithmetic for the reference's sine and cosine: a value
// hi + lo with |lo| <= ulp(hi)/2 <= u·|hi|, about 106 bits. Each operation's
// error is bounded in terms of its operands' magnitudes, so that a whole
// evaluation can be bounded term by term (see accurate_sincos.hpp).
#include "rotation/common/error_model.hpp"
#include "rotation/common/exact_arithmetic.hpp"

namespace wavrot::reference {
namespace {

using dd = fp::double_double<double>;

namespace bound {
using fp::bound::u;

// a·b = ah·bh + ah·bl + al·bh + al·bl, with P = |ah·bh|, |al| <= u|ah| and
// |bl| <= u|bh|. ah·bh is taken exactly; dropping al·bl costs <= u²P; each
// cross product's rounding <= u²P; their sum's <= 2u²(1 + u)P; adding the
// exact product's tail (<= u(1 + u)P) rounds by <= 3u²(1 + u)²P; the last sum
// is exact (fast_two_sum: the head dominates). In all <= 8u²(1 + u)²P, and
// P <= |a||b|/(1 - u)², so <= 8u²(1 + 5u)|a||b|.
constexpr double dd_multiply_error = 8 * u * u * (1 + 5 * u);

// a + b with |b| <= |a|/3: ah + bh = sh + sl exactly (fast_two_sum, as
// |ah| >= |bh|), |sl| <= u|sh| <= u(1 + u)(|ah| + |bh|). v = RN(al + bl) is off
// by <= u(|al| + |bl|) <= u²(|ah| + |bh|); w = RN(sl + v), with
// |sl + v| <= 2u(1 + u)(|ah| + |bh|), by <= 2u²(1 + u)(|ah| + |bh|); sh + w is
// exact (|w| <= 7u|sh|, as |ah + bh| >= |ah|/2). In all
// <= u²(3 + 2u)(|ah| + |bh|) <= 3u²(1 + 3u)(|a| + |b|). The constant is a
// little above: the machine proof (proofs/dd_add.g), which splits b/a into
// cases, reaches 3.008u², not a bound this close to 3u².
constexpr double dd_add_error = 3.02 * u * u;
} // namespace bound

// a·b, within dd_multiply_error·|a|·|b|.
inline dd dd_multiply(dd a, dd b) {
  const dd p = fp::two_product<double>(a.hi, b.hi);
  const double cross = a.hi * b.lo + a.lo * b.hi;
  return fp::fast_two_sum<double>(p.hi, p.lo + cross);
}

// a + b for |b| <= |a|/3, within dd_add_error·(|a| + |b|).
inline dd dd_add_smaller(dd a, dd b) {
  const dd s = fp::fast_two_sum<double>(a.hi, b.hi);
  return fp::fast_two_sum<double>(s.hi, s.lo + (a.lo + b.lo));
}

} // namespace
} // namespace wavrot::reference
