// Preloaded into the tool (LD_PRELOAD) by the fault tests: reads of one file
// fail with EIO from a given byte on, as on a disk with a bad sector there.
// Reads that reach the bad byte stop short before it; the next read fails.
// WAVROT_FAILING_READS="DEVICE:INODE:OFFSET" names the file and the byte.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using read_function = ssize_t (*)(int, void*, size_t);

struct bad_byte {
  bool set = false;
  unsigned long long device = 0, inode = 0;
  long long offset = 0;
};

bad_byte from_environment() {
  bad_byte bad;
  const char* text = std::getenv("WAVROT_FAILING_READS");
  bad.set = text != nullptr && std::sscanf(text, "%llu:%llu:%lld", &bad.device, &bad.inode, &bad.offset) == 3;
  return bad;
}

} // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
  static const auto real_read = reinterpret_cast<read_function>(::dlsym(RTLD_NEXT, "read"));
  static const bad_byte bad = from_environment();
  struct stat info {};
  if (bad.set && ::fstat(fd, &info) == 0 && info.st_dev == bad.device && info.st_ino == bad.inode) {
    const off_t position = ::lseek(fd, 0, SEEK_CUR);
    if (position >= bad.offset) {
      errno = EIO;
      return -1;
    }
    if (position + static_cast<off_t>(count) > bad.offset) count = static_cast<size_t>(bad.offset - position);
  }
  return real_read(fd, buffer, count);
}
