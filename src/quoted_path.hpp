#pragma once
// Paths in messages. A path may hold any byte but zero; the message must stay
// one line of printable text, so that no name can break it, forge another
// line or send escape sequences to a terminal.
#include <string>
#include <string_view>

namespace wavrot {

// The path in single quotes, as a shell would take it back: printable ASCII
// stays as it is, a quote becomes '\'', and every run of other bytes is
// written as $'...' with C escapes (\n, \t, ...) or three octal digits:
// a<newline>b.wav gives 'a'$'\n''b.wav'.
std::string quoted_path(std::string_view path);

} // namespace wavrot
