#include "sound_file.hpp"

#include "file_lookup.hpp"
#include "quoted_path.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace wavrot {

void sound_file::fail(const char* what, int error) { fail_with(what, std::strerror(error)); }

void sound_file::fail_with(const char* what, const char* reason) {
  if (failed()) return;
  fail_with(std::string(what) + " " + quoted_path(path_) + ": " + reason);
}

void sound_file::fail_with(const std::string& message) {
  if (!failure_.empty()) return;
  failure_ = message;
  if (run_ != nullptr) run_->keep(message);
}

bool input_file::open(const std::string& path) {
  path_ = path;
  if (path.empty()) {
    lookup_error_ = ENOENT;
    fail("cannot open input", ENOENT);
    return false;
  }
  const found_file found = find_file(path.c_str());
  if (!found.handle.is_open()) {
    lookup_error_ = found.error;
    fail("cannot open input", found.error);
    return false;
  }
  found_ = true;
  identity_ = found.info;
  if (!S_ISREG(found.info.st_mode)) {
    fail_with("cannot open input", "not a regular file");
    return false;
  }
  int error = 0;
  fd_ = open_found(found, path.c_str(), O_RDONLY, error);
  if (!fd_.is_open()) {
    fail("cannot open input", error);
    return false;
  }
  struct stat opened {};
  if (::fstat(fd_.get(), &opened) != 0) {
    fail("cannot open input", errno);
    fd_.close();
    return false;
  }
  length_ = static_cast<std::uint64_t>(opened.st_size);
  return true;
}

bool input_file::identity_unknown() const {
  // A missing file, or a path through something that is not a directory,
  // leads to no file at all.
  const bool absent = lookup_error_ == ENOENT || lookup_error_ == ENOTDIR;
  return !found_ && !absent;
}

std::size_t input_file::read(void* buffer, std::size_t n) {
  if (read_failed_) return 0;
  int error = 0;
  const std::size_t done = read_all(fd_.get(), buffer, n, error);
  if (error != 0) {
    read_failed_ = true;
    fail("cannot read input", error);
  }
  return done;
}

void input_file::seek(std::uint64_t offset) {
  if (::lseek(fd_.get(), static_cast<off_t>(offset), SEEK_SET) < 0) {
    read_failed_ = true;
    fail("cannot read input", errno);
  }
}

void input_file::note_short_read() { fail_with("cannot read input", "the file ended early"); }

namespace {

// Whether the open file is known to hold nothing. ext4 (whose driver mounts
// ext2 and ext3 too) answers fstat from the inode itself, so a size of 0 there
// is the truth; FUSE (bindfs, sshfs, rclone) and NFS may answer from a cache
// that has not seen the file grow, so elsewhere a size of 0 proves nothing.
bool known_empty(int fd) {
  struct stat info {};
  struct statfs file_system {};
  return ::fstat(fd, &info) == 0 && info.st_size == 0 && ::fstatfs(fd, &file_system) == 0 &&
         file_system.f_type == EXT4_SUPER_MAGIC;
}

// Empties an open regular file; 0, or -1 with errno set. Truncating an empty
// file is not free on ext4 (auto_da_alloc makes close() write out everything
// written since), so a file known to be empty is left as it is.
int empty_file(int fd) { return known_empty(fd) ? 0 : ::ftruncate(fd, 0); }

} // namespace

bool output_file::create(const std::string& path, const input_file& input) {
  path_ = path;
  const found_file found = find_file(path.c_str());
  if (!found.handle.is_open()) {
    if (found.error == ENOENT) return create_new();
    fail("cannot create output", found.error);
    return false;
  }

  // Decided from the files the two paths lead to, before the output is opened
  // for writing, and whether or not the input could be opened.
  if (input.identity() != nullptr && same_file(found.info, *input.identity())) {
    fail_with("output " + quoted_path(path_) + " is the input file itself; nothing written");
    return false;
  }
  // Without the input's identity, any existing file may be the input reached
  // by another path (a hard link, a bind mount), and is left alone. The
  // input's failure, met first, is the run's.
  if (input.identity_unknown()) return false;

  // A FIFO or a device is opened without waiting, for a FIFO's reader say.
  const bool regular = S_ISREG(found.info.st_mode);
  int error = 0;
  fd_ = open_found(found, path.c_str(), O_WRONLY | (regular ? 0 : O_NONBLOCK), error);
  if (!fd_.is_open()) {
    fail("cannot create output", error);
    return false;
  }
  if (!regular) {
    clear_nonblock(fd_.get());
    return true;
  }
  if (empty_file(fd_.get()) != 0) {
    fail("cannot create output", errno);
    fd_.close();
    return false;
  }
  return true;
}

bool output_file::create_new() {
  // O_EXCL creates a new file or fails: it never follows a symbolic link,
  // whether it dangled all along or was planted since the lookup.
  fd_ = file_descriptor(::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (fd_.is_open()) return true;
  const int error = errno;
  struct stat link {};
  if (error == EEXIST && ::lstat(path_.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    fail_with("cannot create output", "not writing through a dangling symbolic link");
  } else {
    fail("cannot create output", error);
  }
  return false;
}

bool output_file::write(const void* buffer, std::size_t n) {
  if (failed()) return false;
  int error = 0;
  if (write_all(fd_.get(), buffer, n, error) == n) return true;
  // A write that takes nothing yet reports no error would stall the output.
  fail("cannot write output", error != 0 ? error : EIO);
  return false;
}

void output_file::close() {
  if (fd_.close() != 0) fail("cannot write output", errno);
}

} // namespace wavrot
