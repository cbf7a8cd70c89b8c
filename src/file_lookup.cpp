#include "file_lookup.hpp"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>

namespace wavrot {

found_file find_file(const char* path) {
  found_file file;
  file.handle = file_descriptor(::open(path, O_PATH | O_CLOEXEC));
  if (!file.handle.is_open() || ::fstat(file.handle.get(), &file.info) != 0) {
    file.error = errno;
    file.handle.close();
  }
  return file;
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

void clear_nonblock(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

file_descriptor open_found(const found_file& file, const char* path, int flags, int& error) {
  // The link in /proc leads to the file the handle holds, whatever the path
  // leads to by now.
  char handle_path[32];
  std::snprintf(handle_path, sizeof handle_path, "/proc/self/fd/%d", file.handle.get());
  file_descriptor fd(::open(handle_path, flags | O_CLOEXEC));
  if (!fd.is_open() && errno == ENOENT) {
    // No /proc: the path once more, not waiting, in case a FIFO took its place.
    fd = file_descriptor(::open(path, flags | O_NONBLOCK | O_CLOEXEC));
    if (fd.is_open() && !(flags & O_NONBLOCK)) clear_nonblock(fd.get());
  }
  struct stat info {};
  if (!fd.is_open() || ::fstat(fd.get(), &info) != 0) {
    error = errno;
    return {};
  }
  if (!same_file(info, file.info)) {
    error = EAGAIN; // the path was changed while it was being opened
    return {};
  }
  return fd;
}

} // namespace wavrot
