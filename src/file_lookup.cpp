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

namespace {

// Whether the path still leads to the found file, links followed; when not,
// errno says why (EAGAIN: it leads to another file now).
bool still_leads_to(const char* path, const found_file& file) {
  struct stat now {};
  if (::stat(path, &now) != 0) return false;
  if (same_file(now, file.info)) return true;
  errno = EAGAIN;
  return false;
}

// Without /proc the found file cannot be reopened through its handle (not
// without privileges), so the path is opened once more, checked just before:
// a FIFO put in the file's place since the lookup is refused unopened, and its
// waiting writer stays waiting. Only a swap in the moment between the check
// and the open gets through. That open does not wait, so that such a FIFO is
// never waited on; a regular file under a lease is then opened again, waiting.
file_descriptor open_path_again(const char* path, const found_file& file, int flags) {
  if (!still_leads_to(path, file)) return {};
  file_descriptor fd(::open(path, flags | O_NONBLOCK | O_CLOEXEC));
  const bool leased = !fd.is_open() && errno == EWOULDBLOCK && !(flags & O_NONBLOCK) && S_ISREG(file.info.st_mode);
  if (leased && still_leads_to(path, file)) fd = file_descriptor(::open(path, flags | O_CLOEXEC));
  if (fd.is_open() && !(flags & O_NONBLOCK)) clear_nonblock(fd.get());
  return fd;
}

} // namespace

file_descriptor open_found(const found_file& file, const char* path, int flags, int& error) {
  // The link in /proc leads to the file the handle holds, whatever the path
  // leads to by now.
  char handle_path[32];
  std::snprintf(handle_path, sizeof handle_path, "/proc/self/fd/%d", file.handle.get());
  file_descriptor fd(::open(handle_path, flags | O_CLOEXEC));
  if (!fd.is_open() && errno == ENOENT) fd = open_path_again(path, file, flags);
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
