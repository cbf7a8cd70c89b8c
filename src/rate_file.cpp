#include "rate_file.hpp"

#include "file_descriptor.hpp"
#include "file_lookup.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wavrot {

namespace {

// The first item of an open regular file.
double read_rate_from_descriptor(int descriptor) {
  // The length itself is not needed; a file whose end cannot be found is unreadable.
  if (::lseek(descriptor, 0, SEEK_END) < 0 || ::lseek(descriptor, 0, SEEK_SET) != 0) return 0.0;
  byte_source source(descriptor);
  const value_token token = read_value_token(source);
  return convert_numeric_token(token.bytes, token.floating_mark);
}

} // namespace

double read_rate_from(const char* path) {
  // Anything but a regular file is never opened: a FIFO's writer would be let
  // through and its bytes lost, and a device could block or never end. A
  // regular file is opened waiting, as for any reader, until another
  // process's lease on it is broken; what opens is the file found, or nothing.
  const found_file found = find_file(path);
  if (!found.handle.is_open() || !S_ISREG(found.info.st_mode)) return 0.0;
  int error = 0;
  const file_descriptor descriptor = open_found(found, path, O_RDONLY, error);
  if (!descriptor.is_open()) return 0.0;
  return read_rate_from_descriptor(descriptor.get());
}

double read_rate() { return read_rate_from("df.txt"); }

} // namespace wavrot
