#include "rate_rules.hpp"

#include "file_descriptor.hpp"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <system_error>

#include <locale.h>

namespace wavrot {

// ---------------------------------------------------------------------------
// byte_source

byte_source::byte_source(std::string_view bytes)
    : position_(reinterpret_cast<const unsigned char*>(bytes.data())),
      chunk_end_(position_ + bytes.size()) {}

byte_source::byte_source(int file_descriptor) : file_descriptor_(file_descriptor) {}

int byte_source::next() {
  if (last_byte_left_unread_) {
    last_byte_left_unread_ = false;
    return last_byte_;
  }
  last_byte_ = next_from_data();
  return last_byte_;
}

void byte_source::leave_unread() { last_byte_left_unread_ = true; }

int byte_source::next_from_data() {
  if (ended_) return end_of_data;
  if (position_ == chunk_end_ && !refill()) {
    ended_ = true;
    return end_of_data;
  }
  const unsigned char byte = *position_++;
  if (byte == end_of_file_marker) {
    ended_ = true;
    return end_of_data;
  }
  return byte;
}

bool byte_source::refill() {
  if (file_descriptor_ < 0) return false;
  // A read error ends the data like the end of the file; bytes read before it count.
  int error = 0;
  const std::size_t count = read_all(file_descriptor_, chunk_.data(), chunk_.size(), error);
  if (count == 0) return false;
  position_ = chunk_.data();
  chunk_end_ = position_ + count;
  return true;
}

// ---------------------------------------------------------------------------
// Item rules

namespace {

bool is_blank(int byte) { return byte == ' ' || byte == '\t'; }

// A CR ends an item together with an LF directly after it.
void consume_lf_after_cr(byte_source& source) {
  if (source.next() != '\n') source.leave_unread();
}

// After an item ended by a blank, by its length limit or by the end of data,
// takes the delimiter that follows, so that a further read starts at the next item.
void consume_delimiter(byte_source& source, int byte) {
  while (is_blank(byte)) byte = source.next();
  if (byte == '\r') {
    consume_lf_after_cr(source);
  } else if (byte != ',' && byte != '\n' && byte != byte_source::end_of_data) {
    source.leave_unread();
  }
}

// Stores one byte of the item. "D" is an exponent letter and is stored as "E";
// after an "&" the letters are digits of a radix form and mark nothing.
void store(value_token& token, int byte, bool& ampersand_seen) {
  if (byte == '&') {
    ampersand_seen = true;
  } else if (!ampersand_seen) {
    if (byte == 'D' || byte == 'd') {
      token.floating_mark = true;
      byte = byte == 'D' ? 'E' : 'e';
    } else if (byte == '.' || byte == 'E' || byte == 'e') {
      token.floating_mark = true;
    }
  }
  token.bytes.push_back(static_cast<char>(byte));
}

} // namespace

value_token read_value_token(byte_source& source) {
  value_token token;
  bool quoted = false;
  bool ampersand_seen = false;

  int byte = source.next();
  while (is_blank(byte)) byte = source.next();

  while (byte != byte_source::end_of_data) {
    if (byte == '\n') return token;
    if (byte == '\r') {
      consume_lf_after_cr(source);
      return token;
    }
    if (!quoted && byte == ',') return token;
    if (!quoted && is_blank(byte)) {
      consume_delimiter(source, byte);
      return token;
    }
    // A quote opens only before anything is stored and always closes.
    if (byte == '"' && (quoted || token.bytes.empty())) {
      quoted = !quoted;
    } else {
      store(token, byte, ampersand_seen);
    }
    byte = source.next();
    if (token.bytes.size() == max_item_length) {
      consume_delimiter(source, byte);
      return token;
    }
  }
  return token;
}

// ---------------------------------------------------------------------------
// Number rules

namespace {

// Above every radix, so that no digit test takes it for a digit.
constexpr int not_a_digit = 99;

int digit_value(char character) {
  const auto byte = static_cast<unsigned char>(character);
  if (byte >= '0' && byte <= '9') return byte - '0';
  if (byte >= 'a' && byte <= 'f') return byte - 'a' + 10;
  if (byte >= 'A' && byte <= 'F') return byte - 'A' + 10;
  return not_a_digit;
}

bool is_decimal_digit(char character) { return digit_value(character) < 10; }

char to_lower(char character) {
  return character >= 'A' && character <= 'Z' ? static_cast<char>(character - 'A' + 'a') : character;
}

// The white space of the C library's number readers, without any locale additions.
bool is_white_space(char character) {
  return character == ' ' || character == '\t' || character == '\n' || character == '\v' ||
         character == '\f' || character == '\r';
}

std::string_view skip_white_space(std::string_view text) {
  while (!text.empty() && is_white_space(text.front())) text.remove_prefix(1);
  return text;
}

bool starts_with_letters(std::string_view text, std::string_view lower_case_letters) {
  if (text.size() < lower_case_letters.size()) return false;
  for (std::size_t i = 0; i < lower_case_letters.size(); ++i) {
    if (to_lower(text[i]) != lower_case_letters[i]) return false;
  }
  return true;
}

// Returns the sign in front of `text` (true for "-") and removes it.
bool take_sign(std::string_view& text) {
  const bool negative = !text.empty() && text.front() == '-';
  if (!text.empty() && (text.front() == '+' || negative)) text.remove_prefix(1);
  return negative;
}

// --- integer conversion

struct radix_digits {
  int radix;
  std::string_view digits;
};

// The byte after the "&" names the radix: "B" binary, "H" hexadecimal, "O" octal;
// any other byte is already the first digit of an octal number.
radix_digits split_radix_form(std::string_view after_ampersand) {
  const std::string_view rest = after_ampersand.substr(1);
  switch (to_lower(after_ampersand.front())) {
  case 'b': return {2, rest};
  case 'h': return {16, rest};
  case 'o': return {8, rest};
  default: return {8, after_ampersand};
  }
}

// Digits beyond the width wrap around, as unsigned arithmetic does.
std::uint64_t radix_form_bits(std::string_view after_ampersand) {
  const radix_digits form = split_radix_form(after_ampersand);
  std::uint64_t value = 0;
  for (const char character : form.digits) {
    const int digit = digit_value(character);
    if (digit >= form.radix) break;
    value = value * static_cast<unsigned>(form.radix) + static_cast<unsigned>(digit);
  }
  return value;
}

std::uint64_t decimal_form_bits(std::string_view text) {
  text = skip_white_space(text);
  const bool negative = take_sign(text);
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < text.size() && is_decimal_digit(text[i]); ++i) {
    value = value * 10 + static_cast<unsigned>(digit_value(text[i]));
  }
  return negative ? 0 - value : value;
}

// The low `width` bits read as a two's-complement integer, rounded to the nearest double.
double signed_value(std::uint64_t bits, int width) {
  if (width == 32) return static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(bits)));
  return static_cast<double>(static_cast<std::int64_t>(bits));
}

double integer_value(std::string_view item, int width) {
  // Only spaces are skipped before the "&" test; a TAB in front hides the radix form.
  std::string_view text = item;
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  if (text.size() >= 2 && text.front() == '&') return signed_value(radix_form_bits(text.substr(1)), width);
  return signed_value(decimal_form_bits(text), width);
}

// --- floating conversion

// The digits of a number without sign and "0x" prefix, in the form from_chars reads.
struct number_text {
  std::string_view characters;
  std::chars_format format;
};

// Digits with at most one point among them; 0 when there is no digit at all.
std::size_t mantissa_length(std::string_view text, int radix) {
  bool point_seen = false;
  bool digit_seen = false;
  std::size_t length = 0;
  for (; length < text.size(); ++length) {
    if (text[length] == '.' && !point_seen) {
      point_seen = true;
    } else if (digit_value(text[length]) < radix) {
      digit_seen = true;
    } else {
      break;
    }
  }
  return digit_seen ? length : 0;
}

// The exponent letter, an optional sign and at least one decimal digit;
// 0 when the exponent is incomplete, which leaves the letter outside the number.
std::size_t exponent_length(std::string_view text, char lower_case_letter) {
  if (text.empty() || to_lower(text.front()) != lower_case_letter) return 0;
  std::size_t length = 1;
  if (length < text.size() && (text[length] == '+' || text[length] == '-')) ++length;
  const std::size_t digits_start = length;
  while (length < text.size() && is_decimal_digit(text[length])) ++length;
  return length > digits_start ? length : 0;
}

std::size_t number_length(std::string_view text, int radix, char exponent_letter) {
  const std::size_t mantissa = mantissa_length(text, radix);
  if (mantissa == 0) return 0;
  return mantissa + exponent_length(text.substr(mantissa), exponent_letter);
}

// "0x" without a hexadecimal digit after it is the decimal number 0.
std::optional<number_text> find_number(std::string_view text) {
  if (starts_with_letters(text, "0x")) {
    const std::string_view after_prefix = text.substr(2);
    if (const std::size_t length = number_length(after_prefix, 16, 'p'); length > 0) {
      return number_text{after_prefix.substr(0, length), std::chars_format::hex};
    }
  }
  if (const std::size_t length = number_length(text, 10, 'e'); length > 0) {
    return number_text{text.substr(0, length), std::chars_format::general};
  }
  return std::nullopt;
}

// strtod under the "C" locale object, whatever locale the process has set.
double c_locale_strtod(const std::string& text) {
  const locale_t c_locale = ::newlocale(LC_ALL_MASK, "C", locale_t{});
  if (c_locale == locale_t{}) return std::strtod(text.c_str(), nullptr); // not seen with glibc
  const double value = ::strtod_l(text.c_str(), nullptr, c_locale);
  ::freelocale(c_locale);
  return value;
}

// from_chars rounds correctly but leaves the value unset when the result
// overflows or underflows to zero; strtod rounds those cases correctly.
double magnitude_of(const number_text& number) {
  const char* const first = number.characters.data();
  const char* const last = first + number.characters.size();
  double value = 0.0;
  if (std::from_chars(first, last, value, number.format).ec != std::errc::result_out_of_range) return value;
  const std::string prefix = number.format == std::chars_format::hex ? "0x" : "";
  return c_locale_strtod(prefix + std::string(number.characters));
}

// A NaN has this one pattern (quiet, sign bit set), whatever sign or "(...)" was written.
const double default_nan = std::bit_cast<double>(std::uint64_t{0xFFF8000000000000});

double floating_value(std::string_view item) {
  std::string_view text = skip_white_space(item);
  const bool negative = take_sign(text);
  if (starts_with_letters(text, "nan")) return default_nan;
  if (starts_with_letters(text, "inf")) {
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  }
  const std::optional<number_text> number = find_number(text);
  if (!number) return 0.0;
  const double magnitude = magnitude_of(*number);
  return negative ? -magnitude : magnitude;
}

} // namespace

// Short items without a floating mark are integers: up to 9 bytes a 32-bit
// one, which holds any 9 decimal digits (10^9 < 2^31), up to 18 a 64-bit one
// (10^18 < 2^63). Longer digit strings would overflow 64 bits and are read as
// floating numbers, except the "&" forms, which wrap.
double convert_numeric_token(std::string_view item, bool floating_mark) {
  if (floating_mark) return floating_value(item);
  if (item.size() <= 9) return integer_value(item, 32);
  if (item.size() <= 18 || item.front() == '&') return integer_value(item, 64);
  return floating_value(item);
}

} // namespace wavrot
