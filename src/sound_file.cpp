#include "sound_file.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wavrot {
namespace {

// Opening without O_NONBLOCK would wait forever on a pipe with no writer (or
// reader); the flag is dropped again once the file is known.
void clear_nonblock(int fd) {
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

} // namespace

void sound_file::fail(const std::string& what, int error) {
  fail_with(what + " '" + path_ + "': " + std::strerror(error));
}

void sound_file::fail_with(const std::string& message) {
  if (failure_.empty()) failure_ = message;
}

bool input_file::open(const std::string& path) {
  path_ = path;
  if (path.empty()) {
    fail("cannot open input", ENOENT);
    return false;
  }
  file_descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat info {};
  if (!fd.is_open() || ::fstat(fd.get(), &info) != 0) {
    fail("cannot open input", errno);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    fail_with("cannot open input '" + path_ + "': not a regular file");
    return false;
  }
  clear_nonblock(fd.get());
  fd_ = std::move(fd);
  return true;
}

std::size_t input_file::read(void* buffer, std::size_t n) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  std::size_t done = 0;
  while (done < n) {
    ssize_t got = ::read(fd_.get(), bytes + done, n - done);
    if (got > 0) {
      done += static_cast<std::size_t>(got);
    } else if (got == 0) {
      break;
    } else if (errno != EINTR) {
      fail("cannot read input", errno);
      break;
    }
  }
  return done;
}

void input_file::rewind() {
  if (::lseek(fd_.get(), 0, SEEK_SET) < 0) fail("cannot read input", errno);
}

std::uint64_t input_file::length() {
  struct stat info {};
  if (::fstat(fd_.get(), &info) != 0 || info.st_size < 0) return 0;
  return static_cast<std::uint64_t>(info.st_size);
}

void input_file::note_short_read() { fail_with("cannot read input '" + path_ + "': the file ended early"); }

bool output_file::create(const std::string& path, const input_file& input) {
  path_ = path;
  // Open without truncating first: if this is the input under another name,
  // it must be left as it is.
  file_descriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666));
  struct stat out_info {};
  if (!fd.is_open() || ::fstat(fd.get(), &out_info) != 0) {
    fail("cannot create output", errno);
    return false;
  }
  struct stat in_info {};
  if (input.is_open() && ::fstat(input.descriptor(), &in_info) == 0 && in_info.st_dev == out_info.st_dev &&
      in_info.st_ino == out_info.st_ino) {
    fail_with("output '" + path_ + "' is the input file itself; nothing written");
    return false;
  }
  if (S_ISREG(out_info.st_mode) && ::ftruncate(fd.get(), 0) != 0) {
    fail("cannot create output", errno);
    return false;
  }
  clear_nonblock(fd.get());
  fd_ = std::move(fd);
  return true;
}

bool output_file::write(const void* buffer, std::size_t n) {
  if (failed()) return false;
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  std::size_t done = 0;
  while (done < n) {
    ssize_t put = ::write(fd_.get(), bytes + done, n - done);
    if (put > 0) {
      done += static_cast<std::size_t>(put);
    } else if (put < 0 && errno == EINTR) {
      continue;
    } else {
      fail("cannot write output", put < 0 ? errno : EIO);
      return false;
    }
  }
  return true;
}

void output_file::close() {
  if (fd_.close() != 0) fail("cannot write output", errno);
}

} // namespace wavrot
