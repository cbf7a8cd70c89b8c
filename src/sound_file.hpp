#pragma once
// The two sound files as raw byte streams on file descriptors. Each remembers
// the first failure it met, and the run the first that either met, so that it
// can report that one at the end.
#include "file_descriptor.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/stat.h>

namespace wavrot {

// The first failure of a run, whichever of its files met it.
class first_failure {
 public:
  void keep(const std::string& message) {
    if (message_.empty()) message_ = message;
  }
  const std::string& message() const { return message_; }

 private:
  std::string message_;
};

// What the input and the output share: a descriptor, a path for messages,
// and the first failure.
class sound_file {
 public:
  // With `run`, each failure is kept there too, so that the files of one run
  // share its first failure.
  explicit sound_file(first_failure* run = nullptr) : run_(run) {}

  bool is_open() const { return fd_.is_open(); }
  const std::string& failure() const { return failure_; }
  bool failed() const { return !failure_.empty(); }

 protected:
  // Keeps "what 'path': reason" unless a failure is already kept.
  void fail(const char* what, int error);
  void fail_with(const char* what, const char* reason);
  void fail_with(const std::string& message);

  file_descriptor fd_;
  std::string path_;

 private:
  std::string failure_;
  first_failure* run_;
};

class input_file : public sound_file {
 public:
  using sound_file::sound_file;

  // Opens a regular file for reading and takes its length. Anything else
  // (missing, no permission, a directory, a device, a pipe, a length that
  // cannot be found) leaves it not open, with the reason kept; what is not a
  // regular file is never opened at all.
  bool open(const std::string& path);

  // The file the path led to, opened or not; null when it led nowhere.
  const struct stat* identity() const { return found_ ? &identity_ : nullptr; }
  // The path could not be followed for another reason than the file's absence
  // (a directory on it that may not be searched, an I/O error): it may lead to
  // a file all the same, whose identity is unknown.
  bool identity_unknown() const;

  // Reads up to n bytes; fewer only at the end of the file or on a read error.
  std::size_t read(void* buffer, std::size_t n);
  // A read failed: the bytes after it are not known.
  bool read_failed() const { return read_failed_; }
  // Moves to byte `offset`; a failure counts as a read error.
  void seek(std::uint64_t offset);
  // Length in bytes when the file was opened: the frames are counted from it,
  // so a file cut short since then ends early instead of looking shorter.
  std::uint64_t length() const { return length_; }
  void close() { fd_.close(); }

  // Frames that were counted but could not be read in full.
  void note_short_read();

 private:
  bool found_ = false;
  int lookup_error_ = 0;
  struct stat identity_ {};
  std::uint64_t length_ = 0;
  bool read_failed_ = false;
};

class output_file : public sound_file {
 public:
  using sound_file::sound_file;

  // Creates the file, or empties it when it exists. Refused, leaving it
  // untouched and returning false: a path that leads to the input's file (a
  // symbolic or hard link), whether or not the input could be opened; an
  // existing file when the input's identity is unknown, since it may be the
  // input; and a dangling symbolic link, through which the file would be
  // created somewhere else.
  bool create(const std::string& path, const input_file& input);

  // Writes all n bytes; false once any write has failed.
  bool write(const void* buffer, std::size_t n);
  // Closes the file; a failure here counts like a failed write.
  void close();

 private:
  // Creates the missing file at the path.
  bool create_new();
};

} // namespace wavrot
