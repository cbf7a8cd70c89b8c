#pragma once
// An open file descriptor that closes itself, so that no error path has to;
// and reads and writes that carry on through short counts and signals.
#include <cerrno>
#include <cstddef>
#include <unistd.h>
#include <utility>

namespace wavrot {

class file_descriptor {
 public:
  file_descriptor() = default;
  explicit file_descriptor(int fd) : fd_(fd) {}
  file_descriptor(file_descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  file_descriptor& operator=(file_descriptor&& other) noexcept {
    if (this != &other) {
      close();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  ~file_descriptor() { close(); }

  int get() const { return fd_; }
  bool is_open() const { return fd_ >= 0; }

  // Closes now; the result of close(2), or 0 when nothing was open.
  int close() { return fd_ >= 0 ? ::close(std::exchange(fd_, -1)) : 0; }

 private:
  int fd_ = -1;
};

// Calls `transfer` (a read or a write of the bytes from `bytes` on) until all
// n have gone through, it returns 0 (for a read, the end of the file), or it
// fails other than by being interrupted by a signal. Returns how many went
// through; `error` is the failed call's errno, or 0.
template <class Byte, class Transfer>
std::size_t transfer_all(Byte* bytes, std::size_t n, int& error, Transfer transfer) {
  std::size_t done = 0;
  error = 0;
  while (done < n) {
    const ssize_t count = transfer(bytes + done, n - done);
    if (count > 0) {
      done += static_cast<std::size_t>(count);
    } else if (count == 0) {
      break;
    } else if (errno != EINTR) {
      error = errno;
      break;
    }
  }
  return done;
}

// Reads until n bytes are in, the file ends or a read fails.
inline std::size_t read_all(int fd, void* buffer, std::size_t n, int& error) {
  return transfer_all(static_cast<unsigned char*>(buffer), n, error,
                      [fd](unsigned char* bytes, std::size_t count) { return ::read(fd, bytes, count); });
}

// Writes until all n bytes are out or a write fails (or takes none).
inline std::size_t write_all(int fd, const void* buffer, std::size_t n, int& error) {
  return transfer_all(static_cast<const unsigned char*>(buffer), n, error,
                      [fd](const unsigned char* bytes, std::size_t count) { return ::write(fd, bytes, count); });
}

} // namespace wavrot
