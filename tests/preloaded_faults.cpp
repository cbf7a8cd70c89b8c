// Preloaded into the tool (LD_PRELOAD) by the fault tests, to make calls on one
// file misbehave as a failing disk or another process would. Each fault is set
// by a variable; without it the calls pass through unchanged.
//   WAVROT_FAILING_READS="DEVICE:INODE:OFFSET[:CALL]": reads of the file fail
//     with EIO from that byte on, as on a disk with a bad sector there. Reads
//     that reach the bad byte stop short before it; the next read fails. With
//     CALL, only from the file's CALL-th read on (counting from 1), as when
//     the sector goes bad during the run, or a FUSE server with direct I/O
//     answers each read afresh.
//   WAVROT_ENDING_READS="DEVICE:INODE:OFFSET:FIRST:LAST": the file's reads
//     FIRST to LAST (counting from 1; LAST 0 for all after FIRST) find it
//     ending at that byte, as when another process cuts it short, or a FUSE
//     server with direct I/O serves it at another length for a while.
//   WAVROT_FAILING_FSTAT="DEVICE:INODE:CALL": fstat of the file fails with EIO
//     from its CALL-th call on (counting from 1), as on a stale NFS handle.
//   WAVROT_FAILING_CLOSE="DEVICE:INODE:CALL": closing a descriptor that writes
//     the file fails with EIO from the CALL-th such close on; the descriptor is
//     closed all the same, as when NFS reports at close a write-back that failed.
//   WAVROT_SWAPPED_PATH and WAVROT_SWAPPED_IN: right after the path is looked
//     up (opened with O_PATH) for the first time, the file named by the second
//     is renamed onto it, as another process could do at that moment.
// read() is defined here, which the hardened build's fortified headers would
// define inline as well.
#undef _FORTIFY_SOURCE
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct file_fault {
  bool set = false;
  unsigned long long device = 0, inode = 0;
  long long position = 0;        // the bad byte, the end, or the first failing call
  long long first_call = 1;      // the file's reads that meet the fault
  long long last_call = 0;       // 0: no last one
  // Whether the fault hits the file's `call`-th read.
  bool hits(long long call) const { return call >= first_call && (last_call == 0 || call <= last_call); }
};

file_fault from_environment(const char* name) {
  file_fault fault;
  const char* text = std::getenv(name);
  fault.set = text != nullptr && std::sscanf(text, "%llu:%llu:%lld:%lld:%lld", &fault.device, &fault.inode,
                                             &fault.position, &fault.first_call, &fault.last_call) >= 3;
  return fault;
}

bool is_file_of(const file_fault& fault, const struct stat& info) {
  return fault.set && info.st_dev == fault.device && info.st_ino == fault.inode;
}

int real_fstat(int fd, struct stat* info) {
  using fstat_function = int (*)(int, struct stat*);
  static const auto function = reinterpret_cast<fstat_function>(::dlsym(RTLD_NEXT, "fstat"));
  return function(fd, info);
}

} // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
  using read_function = ssize_t (*)(int, void*, size_t);
  static const auto real_read = reinterpret_cast<read_function>(::dlsym(RTLD_NEXT, "read"));
  static const file_fault bad = from_environment("WAVROT_FAILING_READS");
  static const file_fault ending = from_environment("WAVROT_ENDING_READS");
  static long long bad_calls = 0, ending_calls = 0;
  struct stat info {};
  const bool stat_done = (bad.set || ending.set) && real_fstat(fd, &info) == 0;
  if (stat_done && is_file_of(bad, info) && bad.hits(++bad_calls)) {
    const off_t position = ::lseek(fd, 0, SEEK_CUR);
    if (position >= bad.position) {
      errno = EIO;
      return -1;
    }
    if (position + static_cast<off_t>(count) > bad.position) count = static_cast<size_t>(bad.position - position);
  }
  if (stat_done && is_file_of(ending, info) && ending.hits(++ending_calls)) {
    const off_t position = ::lseek(fd, 0, SEEK_CUR);
    if (position >= ending.position) return 0;
    if (position + static_cast<off_t>(count) > ending.position) count = static_cast<size_t>(ending.position - position);
  }
  return real_read(fd, buffer, count);
}

extern "C" int fstat(int fd, struct stat* info) noexcept {
  static const file_fault failing = from_environment("WAVROT_FAILING_FSTAT");
  static long long calls = 0;
  const int result = real_fstat(fd, info);
  if (result == 0 && is_file_of(failing, *info) && ++calls >= failing.position) {
    errno = EIO;
    return -1;
  }
  return result;
}

extern "C" int close(int fd) {
  using close_function = int (*)(int);
  static const auto real_close = reinterpret_cast<close_function>(::dlsym(RTLD_NEXT, "close"));
  static const file_fault failing = from_environment("WAVROT_FAILING_CLOSE");
  static long long calls = 0;
  struct stat info {};
  const int access = failing.set ? ::fcntl(fd, F_GETFL) & O_ACCMODE : -1;
  const bool writes_the_file = (access == O_WRONLY || access == O_RDWR) && real_fstat(fd, &info) == 0 &&
                               is_file_of(failing, info);
  const int result = real_close(fd);
  if (result == 0 && writes_the_file && ++calls >= failing.position) {
    errno = EIO;
    return -1;
  }
  return result;
}

extern "C" int open(const char* path, int flags, ...) {
  using open_function = int (*)(const char*, int, ...);
  static const auto real_open = reinterpret_cast<open_function>(::dlsym(RTLD_NEXT, "open"));
  static const char* const swapped_path = std::getenv("WAVROT_SWAPPED_PATH");
  static const char* const swapped_in = std::getenv("WAVROT_SWAPPED_IN");
  static bool swapped = false;
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
    va_list arguments;
    va_start(arguments, flags);
    mode = va_arg(arguments, mode_t);
    va_end(arguments);
  }
  const int fd = real_open(path, flags, mode);
  if (swapped_path != nullptr && swapped_in != nullptr && !swapped && (flags & O_PATH) != 0 &&
      std::strcmp(path, swapped_path) == 0) {
    swapped = true;
    const int saved_errno = errno;
    std::rename(swapped_in, swapped_path);
    errno = saved_errno;
  }
  return fd;
}
