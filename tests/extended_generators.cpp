#include "extended_generators.hpp"

#if defined(__x86_64__)

#include "extended_operands.hpp"
#include "rotation/reference/reference_model.hpp"
#include "x87_model.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace wavrot_test {
namespace {

using namespace wavrot;
using namespace wavrot::reference;

// ---- values to build operands from ----

// ±1.f · 2^exponent with f from the bits below the top of `significand`;
// subnormal below the normal range (the low bits cut off), infinite above it.
extended scaled(bool negative, int exponent, std::uint64_t significand) {
  significand |= top_bit;
  int field = exponent + 16383;
  if (field >= 0x7FFF) {
    field = 0x7FFF;
    significand = top_bit;
  } else if (field <= 0) {
    const int shift = 1 - field;
    significand = shift >= 64 ? 0 : significand >> shift;
    field = 0;
  }
  return x(static_cast<std::uint16_t>((negative ? 0x8000 : 0) | field), significand);
}

// Random significand bits, a quarter of them with a run of trailing zeros so
// that exact results come up too.
std::uint64_t significand_bits(random_bits& r) {
  const std::uint64_t b = r();
  return r.one_in(4) ? b & (~std::uint64_t{0} << r.between(0, 63)) : b;
}

extended random_extended(random_bits& r, int lo, int hi) { return scaled(r.coin(), r.between(lo, hi), significand_bits(r)); }

double random_double(random_bits& r, int lo, int hi) {
  const double v = std::ldexp(static_cast<double>((std::uint64_t{1} << 52) | (significand_bits(r) >> 12)), r.between(lo, hi) - 52);
  return r.coin() ? -v : v;
}

float random_float(random_bits& r, int lo, int hi) {
  const float v = std::ldexp(static_cast<float>((1u << 23) | static_cast<std::uint32_t>(significand_bits(r) >> 41)), r.between(lo, hi) - 23);
  return r.coin() ? -v : v;
}

// An odd number of exactly `width` bits.
std::uint64_t odd_of_width(random_bits& r, int width) {
  return width == 1 ? 1 : (std::uint64_t{1} << (width - 1)) | (r() >> (65 - width)) | 1;
}

// Zeros, infinities, NaNs quiet and signalling with payloads of any length,
// subnormals and the extremes; some plain values. The exponent field and the
// fraction (below the integer bit) of a format with `fraction_bits` fraction
// bits and exponent field `all_ones` at most; the callers add a random sign.
struct special_fields {
  std::uint64_t exponent;
  std::uint64_t fraction;
};

special_fields special(random_bits& r, int fraction_bits, std::uint64_t all_ones) {
  const std::uint64_t quiet = std::uint64_t{1} << (fraction_bits - 1);
  const std::uint64_t payload = r() >> (65 - fraction_bits + r.between(0, fraction_bits - 2)); // below the quiet bit
  const std::uint64_t fraction = r() >> (64 - fraction_bits);
  switch (r.between(0, 8)) {
    case 0: return {0, 0};                                                   // zero
    case 1: return {all_ones, 0};                                            // infinity
    case 2: return {all_ones, quiet | payload};                              // quiet NaN
    case 3: return {all_ones, payload | 1};                                  // signalling NaN
    case 4: return {0, (fraction >> r.between(0, fraction_bits - 1)) | 1};   // subnormal
    case 5: return {all_ones - 1, 2 * quiet - 1};                            // largest
    case 6: return {1, 0};                                                   // smallest normal
    default: return {static_cast<std::uint64_t>(r.between(1, static_cast<int>(all_ones) - 1)), fraction};
  }
}

double special_double(random_bits& r) {
  const special_fields v = special(r, 52, 0x7FF);
  return std::bit_cast<double>((r.coin() ? top_bit : 0) | (v.exponent << 52) | v.fraction);
}

float special_float(random_bits& r) {
  const special_fields v = special(r, 23, 0xFF);
  return std::bit_cast<float>(static_cast<std::uint32_t>((r.coin() ? 1u << 31 : 0u) | (v.exponent << 23) | v.fraction));
}

extended special_extended(random_bits& r) {
  const special_fields v = special(r, 63, 0x7FFF);
  return x(static_cast<std::uint16_t>((r.coin() ? 0x8000 : 0) | v.exponent), v.exponent != 0 ? v.fraction | top_bit : v.fraction);
}

// ---- generators, one per edge class ----

// The phase step.

void rates_of_every_size(random_bits& r, operands& in) {
  in.d[0] = r.coin() ? random_double(r, -30, 30) : random_double(r, -1074, 1023);
}

// rate·2π beyond the largest double, the quotient back inside.
void rates_beyond_the_double_range(random_bits& r, operands& in) {
  in.d[0] = r.one_in(8) ? std::numeric_limits<double>::max() : random_double(r, 1019, 1023);
}

// Steps below the smallest normal double (2π/125 is about 2^-4.3).
void rates_of_subnormal_steps(random_bits& r, operands& in) { in.d[0] = random_double(r, -1080, -1014); }

// The extended quotient on a double midpoint. Exactly: rate = 125·w·2^k,
// whose quotient is w·2π·2^k, for w with w·(2π's odd significand) of 54 bits.
// Rounded onto one: significands found by a search, about one in 2^11
// qualifies; the pattern holds at every exponent where nothing underflows.
const std::vector<std::uint64_t>& fractions_rounding_onto_midpoints() {
  static const std::vector<std::uint64_t> found = [] {
    std::vector<std::uint64_t> fractions;
    random_bits r(2718);
    while (fractions.size() < 256) {
      const std::uint64_t fraction = r() >> 12;
      const double rate = std::bit_cast<double>(0x3FF0000000000000 | fraction);
      const long double quotient = (x87_model::loaded(rate) * x87_model::loaded(two_pi)) / 125.0L;
      if ((result(quotient).significand & 0x7FF) == 0x400) fractions.push_back(fraction);
    }
    return fractions;
  }();
  return found;
}

void rates_on_double_midpoints(random_bits& r, operands& in) {
  const int exponent = r.between(-1000, 1000);
  double rate;
  if (r.coin()) {
    constexpr std::uint64_t two_pi_odd = 0x1921FB54442D18 >> 3;
    std::uint64_t w;
    do w = 2 * static_cast<std::uint64_t>(r.between(0, 31)) + 1;
    while (std::bit_width(w * two_pi_odd) != 54);
    rate = std::ldexp(static_cast<double>(125 * w), exponent);
  } else {
    const auto& fractions = fractions_rounding_onto_midpoints();
    const std::uint64_t fraction = fractions[static_cast<std::size_t>(r.between(0, static_cast<int>(fractions.size()) - 1))];
    rate = std::ldexp(std::bit_cast<double>(0x3FF0000000000000 | fraction), exponent);
  }
  in.d[0] = r.coin() ? -rate : rate;
}

// The phase advance.

void steps_and_phases(random_bits& r, operands& in) {
  const int e = r.between(-40, 60);
  in.d[1] = random_double(r, e - 2, e);
  in.d[0] = random_double(r, e - 70, e + 5);
}

// A step of half the phase's spacing plus k·2^-52 of it, which the rounding
// to extended takes off for |k| < 2^41: the extended sum is a double
// midpoint (k = 0: exactly). A phase with all bits set puts the midpoint at
// the top of its binade, at 1023 the threshold of overflow.
void advances_onto_double_midpoints(random_bits& r, operands& in) {
  const int e = r.one_in(16) ? 1023 : r.between(-960, 1023); // the step stays normal
  const std::uint64_t fraction = r.one_in(8) ? (std::uint64_t{1} << 52) - 1 : r() >> 12;
  const double phase = std::ldexp(static_cast<double>((std::uint64_t{1} << 52) | fraction), e - 52);
  const std::int64_t k = r.one_in(4) ? 0 : static_cast<std::int64_t>(r() >> 23) - (std::int64_t{1} << 40);
  const double step = std::ldexp(static_cast<double>((std::int64_t{1} << 52) + k), e - 105);
  const bool negative = r.coin();
  in.d[0] = negative ? -step : step;
  in.d[1] = negative ? -phase : phase;
}

// A step of minus the phase, exactly or a few units off.
void advances_that_cancel(random_bits& r, operands& in) {
  const double phase = random_double(r, -60, 60);
  in.d[1] = phase;
  in.d[0] = -std::bit_cast<double>(bits(phase) + static_cast<std::uint64_t>(r.one_in(4) ? 0 : r.between(-4, 4)));
}

void subnormal_advances(random_bits& r, operands& in) {
  in.d[0] = random_double(r, -1085, -1015);
  in.d[1] = random_double(r, -1085, -1015);
}

void advances_beyond_the_double_range(random_bits& r, operands& in) {
  in.d[1] = std::abs(random_double(r, 1020, 1023));
  in.d[0] = std::abs(random_double(r, 1015, 1023));
  if (r.coin()) in.d[1] = -in.d[1], in.d[0] = -in.d[0];
}

// The rotation.

void frames(random_bits& r, operands& in) {
  for (int k = 0; k < 4; ++k) {
    in.f[k] = r.one_in(16) ? std::bit_cast<float>(static_cast<std::uint32_t>(r())) : random_float(r, -30, k < 2 ? 3 : 0);
  }
}

// p·q of exactly 25 significant bits is a single midpoint; a partner product
// far below half an extended spacing of it (or zero) leaves the extended
// result on it. Built into x (a·c − b·s) or into y (b·c + a·s).
void frames_onto_single_midpoints(random_bits& r, operands& in) {
  std::uint64_t u, v;
  do {
    const int wu = r.between(1, 24);
    u = odd_of_width(r, wu);
    v = odd_of_width(r, std::clamp(25 - wu + r.between(0, 1), 1, 24));
  } while (std::bit_width(u * v) != 25);
  const int e = r.between(-30, 30);
  const float p = std::ldexp(static_cast<float>(u), e - std::bit_width(u)) * (r.coin() ? 1.0f : -1.0f);
  const float q = std::ldexp(static_cast<float>(v), -std::bit_width(v)) * (r.coin() ? 1.0f : -1.0f);
  const int partner = r.between(e - 110, e - 68); // |p·q| ≥ 2^(e−2); half its extended spacing ≥ 2^(e−66)
  const int half = partner / 2 + r.between(-8, 8);
  const float t1 = r.one_in(4) ? 0.0f : random_float(r, half, half);
  const float t2 = random_float(r, partner - half, partner - half);
  if (r.coin()) {
    in.f[0] = p, in.f[2] = q, in.f[1] = t1, in.f[3] = t2;
  } else {
    in.f[1] = p, in.f[2] = q, in.f[0] = t1, in.f[3] = t2;
  }
}

// The two products equal, or a few units apart.
void frames_that_cancel(random_bits& r, operands& in) {
  const float p = random_float(r, -20, 2), q = random_float(r, -20, 0);
  const int j = r.between(-8, 8);
  const float p2 = std::ldexp(p, j);
  const float q2 = std::bit_cast<float>(bits(std::ldexp(q, -j)) + static_cast<std::uint32_t>(r.one_in(4) ? 0 : r.between(-3, 3)));
  if (r.coin()) {
    in.f[0] = p, in.f[2] = q, in.f[1] = p2, in.f[3] = q2; // x = a·c − b·s
  } else {
    in.f[1] = p, in.f[2] = q, in.f[0] = p2, in.f[3] = -q2; // y = b·c + a·s
  }
}

// Subnormal samples, and products that end among the subnormal singles.
void subnormal_frames(random_bits& r, operands& in) {
  for (int k = 0; k < 4; ++k) {
    if (k >= 2 && r.coin()) in.f[k] = random_float(r, -3, 0);
    else in.f[k] = r.coin() ? std::bit_cast<float>(static_cast<std::uint32_t>(r()) & 0x807FFFFFu) : random_float(r, -80, -50);
  }
}

// Results beyond the largest single, or the largest single plus about half
// its spacing: a tie at the threshold of overflow, or just beside it.
void frames_beyond_the_single_range(random_bits& r, operands& in) {
  if (r.coin()) {
    for (float& v : in.f) v = random_float(r, 55, 70);
    return;
  }
  const float sign = r.coin() ? 1.0f : -1.0f;
  const float largest = std::numeric_limits<float>::max() * sign;
  const float half_spacing = std::ldexp(1.0f + static_cast<float>(r.between(-2, 2)) * 0x1p-23f, 103) * sign;
  if (r.coin()) {
    in.f[0] = largest, in.f[2] = 1.0f, in.f[1] = half_spacing, in.f[3] = -1.0f;
  } else {
    in.f[1] = largest, in.f[2] = 1.0f, in.f[0] = half_spacing, in.f[3] = 1.0f;
  }
}

// NaNs, infinities, zeros and the extremes in the model's operations.
void special_model_operands(random_bits& r, operands& in) {
  in.d[0] = special_double(r);
  in.d[1] = r.coin() ? special_double(r) : random_double(r, -10, 10);
  for (float& v : in.f) v = r.coin() ? special_float(r) : random_float(r, -10, 1);
}

// Arithmetic on extended values.

void pairs_of_near_exponents(random_bits& r, operands& in) {
  const int e = r.between(-16300, 16300);
  in.e[0] = random_extended(r, e, e);
  in.e[1] = random_extended(r, e - 70, e + 70);
}

void pairs_of_any_exponent(random_bits& r, operands& in) {
  in.e[0] = random_extended(r, -16446, 16383);
  in.e[1] = random_extended(r, -16446, 16383);
}

void subnormal_operands(random_bits& r, operands& in) {
  in.e[0] = x(r.coin() ? 0x8000 : 0, r() >> r.between(1, 63));
  in.e[1] = r.coin() ? random_extended(r, -16446, 16383) : x(r.coin() ? 0x8000 : 0, r() >> r.between(1, 63));
  if (r.coin()) std::swap(in.e[0], in.e[1]);
}

// b's bits below a's last bit are exactly 1000…: a tie at the 64th bit of
// a ± b. a's significand starts with 101 and b lies at least 3 places lower,
// so neither a carry nor a borrow moves the result to another binade.
// A quarter lie just beside a tie: b is half of a's last bit plus a lone bit
// 2^-63 of that, which falls out of the 128-bit sum and lives on only in the
// sticky flag; with a a power of two, a − b drops into the binade below and
// meets the tie one place lower.
void sums_on_and_beside_ties(random_bits& r, operands& in) {
  const int e = r.between(-16300, 16300);
  std::uint64_t a = (std::uint64_t{1} << 61) | (r() >> 3), b;
  int distance;
  if (r.one_in(4)) {
    const bool power_of_two = r.coin();
    if (power_of_two) a = top_bit;
    distance = power_of_two ? 65 : 64;
    b = top_bit | 1;
  } else {
    distance = r.between(3, 64);
    const std::uint64_t tie = std::uint64_t{1} << (distance - 1);
    b = ((r() | top_bit) & ~((tie << 1) - 1)) | tie; // (tie << 1) - 1 wraps to all ones at 64
  }
  in.e[0] = scaled(r.coin(), e, a);
  in.e[1] = scaled(r.coin(), e - distance, b);
}

// b agrees with a but for its last k bits, or b is just below a power of
// two that a is just above, or b is a: the difference loses most of its bits.
void sums_that_cancel(random_bits& r, operands& in) {
  const int e = r.between(-16300, 16300);
  const bool negative = r.coin();
  const std::uint64_t a = r() | top_bit;
  const int k = r.between(1, 64);
  switch (r.between(0, 3)) {
    case 0:
      in.e[0] = scaled(negative, e, top_bit | (r() >> (64 - k)));
      in.e[1] = scaled(negative, e - 1, ~(r() >> (64 - k)));
      break;
    case 1: in.e[0] = in.e[1] = scaled(negative, e, a); break;
    default:
      in.e[0] = scaled(negative, e, a);
      in.e[1] = scaled(negative, e, a ^ (r() >> (64 - k)));
  }
}

// u·2^i times v·2^j with u, v odd and u·v of exactly 65 bits: the exact
// product ends in a lone 1 just below its 64 bits.
void products_on_ties(random_bits& r, operands& in) {
  __extension__ typedef unsigned __int128 wide;
  std::uint64_t u, v;
  int wu, wv;
  wide product;
  do {
    wu = r.between(1, 64);
    wv = std::clamp(65 - wu + r.between(0, 1), 1, 64);
    u = odd_of_width(r, wu);
    v = odd_of_width(r, wv);
    product = static_cast<wide>(u) * v;
  } while ((product >> 64) != 1);
  in.e[0] = scaled(r.coin(), r.between(-8000, 8000), u << (64 - wu));
  in.e[1] = scaled(r.coin(), r.between(-8000, 8000), v << (64 - wv));
}

// Products on a midpoint between extended subnormals, or just beside one.
// Either a = 1 (+ 2^-j) and b = w·2^-(k−1), w odd of k ≤ j bits, scaled so
// that w's last bit weighs 2^-16446, half the subnormal spacing: the copy of
// w that 2^-j adds lies below it. Or (2^63 (+ 1))·(2^63 + 2^m (− 1)) =
// 2^126 + 2^(63+m) (+ 2^m − 1), scaled so that 2^(63+m) is the rounding bit:
// the 63 bits below it are zero, and the lone 2^m − 1 lies in the bits the
// rounding shifts out to make the result subnormal.
void products_near_subnormal_midpoints(random_bits& r, operands& in) {
  const bool beside = r.coin();
  if (r.coin()) {
    const int k = r.between(1, 63);
    const int j = r.between(k, 63);
    const int ea = r.between(-16000, k - 65); // keeps b = 2^(−16447 + k − ea) normal
    in.e[0] = scaled(r.coin(), ea, top_bit | (beside ? std::uint64_t{1} << (63 - j) : 0));
    in.e[1] = scaled(r.coin(), -16447 + k - ea, odd_of_width(r, k) << (64 - k));
  } else {
    const int m = r.between(1, 62);
    const int ea = r.between(-16000, -400); // a·b at 2^(−16383 − m): 63 − m bits above the rounding bit
    in.e[0] = scaled(r.coin(), ea, top_bit | (beside ? 1 : 0));
    in.e[1] = scaled(r.coin(), -16383 - m - ea, top_bit | ((std::uint64_t{1} << m) - (beside ? 1 : 0)));
  }
}

// a / b = (q + t/b)·2^-65 with q odd of 65 bits and t small: just above
// (t > 0) or below (t < 0) an extended midpoint, where only the remainder
// tells the way; quotients cannot tie. b is chosen modulo 2^65 so that
// q·b + t ends in 65 zero bits, which makes a = (q·b + t) / 2^65 whole.
// A quarter are exact quotients instead.
void quotients_beside_midpoints(random_bits& r, operands& in) {
  __extension__ typedef unsigned __int128 wide;
  const wide low_65 = (static_cast<wide>(1) << 65) - 1;
  std::uint64_t a, b;
  if (r.one_in(4)) {
    b = odd_of_width(r, r.between(1, 30)) << r.between(0, 10);
    a = b * (r() >> std::min(63, static_cast<int>(std::bit_width(b)) + r.between(0, 23))); // the quotient, of up to 64 − width(b) bits
    if (a == 0) a = b;
  } else {
    while (true) {
      const wide q = (static_cast<wide>(1) << 64) | r() | 1;
      const int t = r.coin() ? r.between(1, 8) : -r.between(1, 8);
      wide inverse = q; // Newton's iteration doubles the correct low bits: 3, 6, …, 96
      for (int k = 0; k < 5; ++k) inverse *= 2 - q * inverse;
      const wide divisor = (static_cast<wide>(-static_cast<std::int64_t>(t)) * inverse) & low_65;
      if (divisor < (static_cast<wide>(1) << 40) || divisor >= (static_cast<wide>(1) << 63)) continue;
      b = static_cast<std::uint64_t>(divisor);
      a = static_cast<std::uint64_t>((q * divisor + static_cast<wide>(static_cast<std::int64_t>(t))) >> 65);
      break;
    }
  }
  in.e[0] = scaled(r.coin(), r.between(-8000, 8000), a << std::countl_zero(a));
  in.e[1] = scaled(r.coin(), r.between(-8000, 8000), b << std::countl_zero(b));
}

// Operands whose sum, product or quotient lands at an exponent in [lo, hi]:
// among the extended subnormals, or around the largest extended.
template <operation kind, int lo, int hi>
void results_near(random_bits& r, operands& in) {
  const int target = r.between(lo, hi);
  if constexpr (kind == operation::add) {
    in.e[0] = random_extended(r, target - 2, target);
    in.e[1] = random_extended(r, target - 70, target);
  } else if constexpr (kind == operation::multiply) { // a·b near 2^(e1 + e2)
    const int e1 = r.between(std::max(-16446, target - 16383), std::min(16383, target + 16446));
    in.e[0] = random_extended(r, e1, e1);
    in.e[1] = random_extended(r, target - e1, target - e1);
  } else { // a/b near 2^(e1 − e2)
    const int e1 = r.between(std::max(-16446, target - 16446), std::min(16383, target + 16383));
    in.e[0] = random_extended(r, e1, e1);
    in.e[1] = random_extended(r, e1 - target, e1 - target);
  }
}

void special_pairs(random_bits& r, operands& in) {
  in.e[0] = special_extended(r);
  in.e[1] = r.coin() ? special_extended(r) : random_extended(r, -100, 100);
  if (r.coin()) std::swap(in.e[0], in.e[1]);
}

// Conversions.

// Any bits, a quarter of them with the exponent field forced to zero or all
// ones (zeros, subnormals, infinities, NaNs).
void doubles_and_singles_of_any_bits(random_bits& r, operands& in) {
  std::uint64_t d = r();
  std::uint32_t f = static_cast<std::uint32_t>(r());
  if (r.coin()) {
    d = r.coin() ? d & ~(std::uint64_t{0x7FF} << 52) : d | (std::uint64_t{0x7FF} << 52);
    f = r.coin() ? f & ~(0xFFu << 23) : f | (0xFFu << 23);
  }
  in.d[0] = std::bit_cast<double>(d);
  in.f[0] = std::bit_cast<float>(f);
}

void extended_around_double_and_single(random_bits& r, operands& in) {
  if (r.one_in(8)) in.e[0] = special_extended(r);
  else in.e[0] = r.coin() ? random_extended(r, -1100, 1100) : random_extended(r, -160, 140);
}

// An extended value on a midpoint of double or single (the rounding bit set
// and nothing below it), or one unit of extended beside it: normal, among
// the subnormals, down to half the smallest one, and at the threshold of
// overflow.
void extended_on_double_and_single_midpoints(random_bits& r, operands& in) {
  const bool to_double = r.coin();
  const int p = to_double ? 53 : 24, emin = to_double ? -1022 : -126, emax = to_double ? 1023 : 127;
  const int e = r.one_in(4) ? r.between(emin - p, emin - 1) : r.between(emin, emax);
  const int kept = std::min(p, p - (emin - e)); // significand bits the format keeps at this exponent
  std::uint64_t significand = r.one_in(8) ? ~std::uint64_t{0} : r() | top_bit;
  significand = (significand & ~(~std::uint64_t{0} >> kept)) | (std::uint64_t{1} << (63 - kept));
  significand += static_cast<std::uint64_t>(r.one_in(4) ? r.between(-1, 1) : 0);
  in.e[0] = scaled(r.coin(), e, significand);
}

using op = operation;
const edge_class all_edge_classes[] = {
    {"rates of every size", rates_of_every_size, operations(op::phase_step), 40},
    {"rates whose product passes the largest double", rates_beyond_the_double_range, operations(op::phase_step), 15},
    {"rates of subnormal steps", rates_of_subnormal_steps, operations(op::phase_step), 15},
    {"rates onto double midpoints, exactly or rounded onto", rates_on_double_midpoints, operations(op::phase_step), 30},
    {"steps and phases", steps_and_phases, operations(op::phase_advance), 40},
    {"advances onto double midpoints, exactly or rounded onto", advances_onto_double_midpoints, operations(op::phase_advance), 30},
    {"advances that cancel", advances_that_cancel, operations(op::phase_advance), 15},
    {"subnormal advances", subnormal_advances, operations(op::phase_advance), 15},
    {"advances past the largest double", advances_beyond_the_double_range, operations(op::phase_advance), 10},
    {"frames", frames, operations(op::rotated_x, op::rotated_y), 60},
    {"frames onto single midpoints, exactly or rounded onto", frames_onto_single_midpoints, operations(op::rotated_x, op::rotated_y), 40},
    {"frames whose products cancel", frames_that_cancel, operations(op::rotated_x, op::rotated_y), 20},
    {"subnormal frames", subnormal_frames, operations(op::rotated_x, op::rotated_y), 20},
    {"frames past the largest single", frames_beyond_the_single_range, operations(op::rotated_x, op::rotated_y), 10},
    {"NaNs, infinities, zeros in the model", special_model_operands,
     operations(op::phase_step, op::phase_advance, op::rotated_x, op::rotated_y), 20},
    {"extended pairs of near exponents", pairs_of_near_exponents, operations(op::add, op::subtract, op::multiply, op::divide), 80},
    {"extended pairs of any exponent", pairs_of_any_exponent, operations(op::add, op::subtract, op::multiply, op::divide), 30},
    {"extended subnormal operands", subnormal_operands, operations(op::add, op::subtract, op::multiply, op::divide), 20},
    {"sums on ties at the 64th bit, or just beside", sums_on_and_beside_ties, operations(op::add, op::subtract), 40},
    {"sums that cancel", sums_that_cancel, operations(op::add, op::subtract), 30},
    {"products on ties at the 64th bit", products_on_ties, operations(op::multiply), 30},
    {"quotients beside a midpoint, or exact", quotients_beside_midpoints, operations(op::divide), 30},
    {"products on or beside a subnormal midpoint", products_near_subnormal_midpoints, operations(op::multiply), 10},
    {"sums into the extended subnormals", results_near<op::add, -16450, -16370>, operations(op::add, op::subtract), 10},
    {"products into the extended subnormals", results_near<op::multiply, -16450, -16370>, operations(op::multiply), 10},
    {"quotients into the extended subnormals", results_near<op::divide, -16450, -16370>, operations(op::divide), 10},
    {"sums past the largest extended", results_near<op::add, 16380, 16383>, operations(op::add, op::subtract), 10},
    {"products past the largest extended", results_near<op::multiply, 16370, 16390>, operations(op::multiply), 10},
    {"quotients past the largest extended", results_near<op::divide, 16370, 16390>, operations(op::divide), 10},
    {"NaNs, infinities, zeros in arithmetic", special_pairs, operations(op::add, op::subtract, op::multiply, op::divide), 20},
    {"doubles and singles of any bits", doubles_and_singles_of_any_bits,
     operations(op::double_to_extended, op::single_to_extended), 40},
    {"extended around the double and single ranges", extended_around_double_and_single,
     operations(op::extended_to_double, op::extended_to_single), 40},
    {"extended on double and single midpoints", extended_on_double_and_single_midpoints,
     operations(op::extended_to_double, op::extended_to_single), 40},
};

} // namespace

std::span<const edge_class> edge_classes() { return all_edge_classes; }

} // namespace wavrot_test

#endif
