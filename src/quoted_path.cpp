#include "quoted_path.hpp"

namespace wavrot {
namespace {

bool is_printable(unsigned char byte) { return byte >= 0x20 && byte < 0x7F; }

void append_escape(std::string& text, unsigned char byte) {
  static constexpr char letters[] = "abtnvfr"; // \a (7) to \r (13)
  text += '\\';
  if (byte >= '\a' && byte <= '\r') {
    text += letters[byte - '\a'];
  } else {
    text += static_cast<char>('0' + (byte >> 6));
    text += static_cast<char>('0' + ((byte >> 3) & 7));
    text += static_cast<char>('0' + (byte & 7));
  }
}

} // namespace

std::string quoted_path(std::string_view path) {
  std::string text = "'";
  bool escaping = false; // inside $'...'
  for (const char character : path) {
    const auto byte = static_cast<unsigned char>(character);
    if (is_printable(byte)) {
      if (escaping) text += "''";
      escaping = false;
      text += byte == '\'' ? std::string_view("'\\''") : std::string_view(&character, 1);
    } else {
      if (!escaping) text += "'$'";
      escaping = true;
      append_escape(text, byte);
    }
  }
  text += '\'';
  return text;
}

} // namespace wavrot
