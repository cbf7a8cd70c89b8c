// Sum, difference, product and quotient of extended values: the exact
// result of the finite operands, rounded once by round_to_format.
//
// Special operands follow x87 (fadd, fsub, fmul, fdiv), observed on x86-64:
//   - One NaN operand: the result is that NaN made quiet (quiet bit 62 set),
//     sign and payload kept. A subtraction does not flip a NaN's sign.
//   - Two NaN operands: a quiet one wins over a signalling one; between two
//     of the same kind the larger significand wins; with equal significands
//     the result is positive unless both are negative. The winner is made
//     quiet. Which operand came first plays no part.
//   - Invalid operations (∞ − ∞, 0 · ∞, 0 / 0, ∞ / ∞) give the default NaN,
//     negative and quiet: FFFF C000000000000000.
//   - x / 0 for finite nonzero x is infinity, signed by the sign rule.
//   - Zeros: the sum of two zeros is −0 only when both are −0; an exact
//     cancellation x + (−x) gives +0; products and quotients take the sign
//     rule.
#include "rotation/reference/extended/rounding.hpp"

#include <bit>
#include <utility>

namespace wavrot::reference {
using namespace extended_detail;

namespace {

constexpr std::uint64_t quiet_bit = extended_format.quiet_bit();
constexpr int all_ones = extended_format.all_ones_exponent();
constexpr extended default_nan = extended_of({true, all_ones, extended_format.integer_bit() | quiet_bit});
static_assert(default_nan == extended{0xC000'0000'0000'0000, 0xFFFF});

int exponent_field(extended x) { return fields_of(x).exponent_field; }
bool is_negative(extended x) { return fields_of(x).negative; }
bool is_zero(extended x) { return exponent_field(x) == 0 && x.significand == 0; }
// All ones in the exponent: the significand's fraction tells infinity (zero) from NaN.
bool is_infinite(extended x) { return exponent_field(x) == all_ones && (x.significand << 1) == 0; }
bool is_nan(extended x) { return exponent_field(x) == all_ones && (x.significand << 1) != 0; }

extended zero(bool negative) { return extended_of({negative, 0, 0}); }
extended infinity(bool negative) { return extended_of({negative, all_ones, extended_format.integer_bit()}); }

extended quiet(extended x) {
  x.significand |= quiet_bit;
  return x;
}

// At least one of a and b is a NaN.
extended propagate_nan(extended a, extended b) {
  if (!is_nan(b)) return quiet(a);
  if (!is_nan(a)) return quiet(b);
  const bool a_quiet = (a.significand & quiet_bit) != 0;
  const bool b_quiet = (b.significand & quiet_bit) != 0;
  if (a_quiet != b_quiet) return a_quiet ? a : b;
  if (a.significand != b.significand) return quiet(a.significand > b.significand ? a : b);
  return quiet(is_negative(a) ? b : a);
}

// A finite nonzero value as significand · 2^exponent, the significand
// shifted up to have bit 63 set (only subnormals move).
struct normalized {
  bool negative;
  std::uint64_t significand;
  int exponent;
};

normalized normalize(extended x) {
  const int shift = std::countl_zero(x.significand);
  return {is_negative(x), x.significand << shift, last_bit_exponent(extended_format, exponent_field(x)) - shift};
}

int exponent_of(extended x) { return last_bit_exponent(extended_format, exponent_field(x)); }

// Inlined into each operation, as the rounding is: the calls cost about a
// fifth of an addition.
[[gnu::always_inline]] inline extended rounded(bool negative, uint128 magnitude, int exponent, bool sticky) {
  return extended_of(round_to_format(extended_format, negative, magnitude, exponent, sticky));
}

// a + b for finite nonzero a and b.
extended finite_sum(normalized a, normalized b) {
  if (a.exponent < b.exponent || (a.exponent == b.exponent && a.significand < b.significand)) std::swap(a, b);
  // a's significand goes to bits 126..63 of 128, so that a sum cannot carry
  // out, and b's below it, moved down by the difference of the exponents:
  // up to 63 places nothing is lost; beyond, the lost bits make the sticky
  // flag.
  const int distance = a.exponent - b.exponent;
  const uint128 large = uint128{a.significand} << 63;
  uint128 small = 0;
  bool sticky = true; // all of b is lost from 127 places on
  if (distance <= 63) {
    small = uint128{b.significand} << (63 - distance);
    sticky = false;
  } else if (distance < 127) {
    small = b.significand >> (distance - 63);
    sticky = (b.significand << (127 - distance)) != 0;
  }
  // With lost bits δ in (0, 1), large − (small + δ) = (large − small − 1) + (1 − δ):
  // the difference takes one unit off and keeps the sticky flag. Bits are
  // lost only when b moved more than 63 places, so the magnitude stays
  // above 2^125 and the sticky flag below its rounding bit.
  const uint128 magnitude = a.negative == b.negative ? large + small : large - small - (sticky ? 1 : 0);
  if (magnitude == 0) return zero(false); // exact cancellation
  return rounded(a.negative, magnitude, a.exponent - 63, sticky);
}

// Both normal: the common case, where none of the special operands can occur.
bool both_normal(extended a, extended b) {
  // Normal values have exponent fields 1 .. all_ones − 1: one unsigned
  // comparison of the field less one (zero wraps around) tells them.
  constexpr unsigned normal_fields = all_ones - 1;
  return static_cast<unsigned>(exponent_field(a) - 1) < normal_fields &&
         static_cast<unsigned>(exponent_field(b) - 1) < normal_fields;
}

} // namespace

extended add(extended a, extended b) {
  if (!both_normal(a, b)) {
    if (is_nan(a) || is_nan(b)) return propagate_nan(a, b);
    if (is_infinite(a) || is_infinite(b)) {
      if (is_infinite(a) && is_infinite(b) && is_negative(a) != is_negative(b)) return default_nan;
      return is_infinite(a) ? a : b;
    }
    if (is_zero(b)) return is_zero(a) ? zero(is_negative(a) && is_negative(b)) : a;
    if (is_zero(a)) return b;
  }
  return finite_sum(normalize(a), normalize(b));
}

extended subtract(extended a, extended b) {
  if (!is_nan(b)) b.sign_exponent ^= extended_sign_bit;
  return add(a, b);
}

extended multiply(extended a, extended b) {
  const bool negative = is_negative(a) != is_negative(b);
  if (!both_normal(a, b)) {
    if (is_nan(a) || is_nan(b)) return propagate_nan(a, b);
    if (is_infinite(a) || is_infinite(b)) return is_zero(a) || is_zero(b) ? default_nan : infinity(negative);
    if (is_zero(a) || is_zero(b)) return zero(negative);
  }
  // Two 64-bit significands make an exact 128-bit product.
  return rounded(negative, uint128{a.significand} * b.significand, exponent_of(a) + exponent_of(b), false);
}

extended divide(extended a, extended b) {
  const bool negative = is_negative(a) != is_negative(b);
  if (!both_normal(a, b)) {
    if (is_nan(a) || is_nan(b)) return propagate_nan(a, b);
    if (is_infinite(a)) return is_infinite(b) ? default_nan : infinity(negative);
    if (is_infinite(b)) return zero(negative);
    if (is_zero(b)) return is_zero(a) ? default_nan : infinity(negative);
    if (is_zero(a)) return zero(negative);
  }
  // With both significands in [2^63, 2^64), the dividend n·2^64 (when n < d)
  // or n·2^63 (otherwise) gives a 64-bit quotient q and remainder r < d.
  // One more quotient bit, from 2r against d, makes 65 bits: the 64 kept and
  // the rounding bit; what remains of r is the sticky flag below them.
  const normalized n = normalize(a);
  const normalized d = normalize(b);
  const int shift = n.significand < d.significand ? 64 : 63;
  const uint128 dividend = uint128{n.significand} << shift;
  const auto q = static_cast<std::uint64_t>(dividend / d.significand);
  const auto r = static_cast<std::uint64_t>(dividend - uint128{q} * d.significand);
  const bool next_bit = r >= d.significand - r; // 2r ≥ d, without overflow
  const std::uint64_t rest = next_bit ? r - (d.significand - r) : r;
  return rounded(negative, (uint128{q} << 1) | next_bit, n.exponent - d.exponent - shift - 1, rest != 0);
}

} // namespace wavrot::reference
