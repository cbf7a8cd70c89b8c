#pragma once
// The rotation rate: the first item of "df.txt", read by the tool's own item
// and number rules (rate_rules.hpp), independent of the locale.
#include "rate_rules.hpp"

namespace wavrot {

// Reads the first item of the file at `path`; 0.0 when it cannot be read.
double read_rate_from(const char* path);
// Reads "df.txt" in the current working directory.
double read_rate();

} // namespace wavrot
