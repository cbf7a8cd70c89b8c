// Conversions between extended and double or single. Finite values go
// through the one rounding function (exactly, towards extended). NaNs follow
// what x87 does when it loads a double or single (flds, fldl) and when it
// stores to one (fstps, fstpl):
//   - the sign is kept and the result is quiet: a signalling NaN gets its
//     quiet bit (the one below the integer bit) set;
//   - the fraction bits below the quiet bit keep their place under it:
//     shifted up, zeros below, on the way to extended, and cut off at the
//     bottom on the way back (never rounded).
// So the arithmetic sees a signalling double or single only quiet, as x87
// does after loading it. An x87 instruction that takes its operand straight
// from memory (faddl, fmuls) would differ in one case: picking between that
// NaN, still signalling there, and a quiet NaN in the register.
#include "rotation/reference/extended/rounding.hpp"

#include <bit>

namespace wavrot::reference {
using namespace extended_detail;

namespace {

// The fields of a double or single, whose bits hold the sign on top, then
// the exponent field, then the p − 1 fraction bits; the integer bit is
// implied by a nonzero exponent field.
int fraction_bits(binary_format f) { return f.precision - 1; }
int sign_position(binary_format f) {
  return fraction_bits(f) + std::bit_width(static_cast<unsigned>(f.all_ones_exponent()));
}

fields unpack_bits(binary_format f, std::uint64_t bits) {
  const int exponent_field = static_cast<int>((bits >> fraction_bits(f)) & static_cast<unsigned>(f.all_ones_exponent()));
  const std::uint64_t fraction = bits & (f.integer_bit() - 1);
  return {((bits >> sign_position(f)) & 1) != 0, exponent_field, exponent_field != 0 ? fraction | f.integer_bit() : fraction};
}

std::uint64_t pack_bits(binary_format f, fields v) {
  return (std::uint64_t{v.negative} << sign_position(f)) |
         (static_cast<std::uint64_t>(v.exponent_field) << fraction_bits(f)) | (v.significand & (f.integer_bit() - 1));
}

fields convert(binary_format from, binary_format to, fields x) {
  if (x.exponent_field == from.all_ones_exponent()) {
    const std::uint64_t fraction = x.significand & (from.integer_bit() - 1);
    if (fraction == 0) return {x.negative, to.all_ones_exponent(), to.integer_bit()}; // infinity
    const std::uint64_t payload = to.precision >= from.precision ? fraction << (to.precision - from.precision)
                                                                 : fraction >> (from.precision - to.precision);
    return {x.negative, to.all_ones_exponent(), to.integer_bit() | to.quiet_bit() | payload};
  }
  return round_to_format(to, x.negative, x.significand, last_bit_exponent(from, x.exponent_field), false);
}

} // namespace

extended to_extended(double x) {
  return extended_of(convert(double_format, extended_format, unpack_bits(double_format, std::bit_cast<std::uint64_t>(x))));
}

extended to_extended(float x) {
  return extended_of(convert(single_format, extended_format, unpack_bits(single_format, std::bit_cast<std::uint32_t>(x))));
}

double to_double(extended x) {
  return std::bit_cast<double>(pack_bits(double_format, convert(extended_format, double_format, fields_of(x))));
}

float to_single(extended x) {
  return std::bit_cast<float>(static_cast<std::uint32_t>(pack_bits(single_format, convert(extended_format, single_format, fields_of(x)))));
}

} // namespace wavrot::reference
