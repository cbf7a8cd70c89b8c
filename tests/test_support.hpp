#pragma once
// Shared by the end-to-end fault, rate file and recording tests: scratch
// directories, recordings as bytes, what the numeric model makes of them, and
// comparisons that name the first differing byte instead of printing bytes.
#include "wave_header.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace wavrot_test {

namespace fs = std::filesystem;

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
class scratch_directory {
 public:
  scratch_directory();
  ~scratch_directory();
  scratch_directory(const scratch_directory&) = delete;
  scratch_directory& operator=(const scratch_directory&) = delete;
  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

void write_file(const fs::path& path, std::string_view content);
std::string read_file(const fs::path& path);

// A test that works in a scratch directory of its own.
class scratch_test : public ::testing::Test {
 protected:
  void write(const std::string& name, std::string_view content) const { write_file(dir_ / name, content); }
  std::string read(const std::string& name) const { return read_file(dir_ / name); }
  std::string path_of(const std::string& name) const { return (dir_ / name).string(); }
  // Whether anything, a dangling link included, stands at that name.
  bool exists(const std::string& name) const { return fs::exists(fs::symlink_status(dir_ / name)); }

  scratch_directory dir_;
};

std::string sample_bytes(const std::vector<float>& samples);
// A recording of `frames` frames of varied samples after the canonical
// header, followed by `remainder` extra bytes.
std::string recording(std::size_t frames, std::size_t remainder = 0);
// A recording of several blocks of the frame loop, far more than a pipe
// holds, and a remainder of 5 bytes; made once.
const std::string& long_recording();

// What the tool makes of `input` with this header length and rate: the
// header unchanged, every complete frame after it rotated by the reference
// model, the remainder dropped.
std::string rotated(std::string_view input, std::size_t header_length, double rate);
// The same for a recording with the canonical header, as recording() makes.
std::string rotated_recording(std::string_view input, double rate);
// What the tool makes of a recording with the canonical header when only its
// first `length` bytes are left after the frames were counted: every whole
// sample still there, the others as 0.0, and as many frames as were counted.
std::string rotated_after_cut(const std::string& original, std::uint64_t length, double rate);

// Equal bytes, or the lengths and the offset of the first difference.
::testing::AssertionResult same_bytes(std::string_view actual, std::string_view expected);
// `actual` is the start of `expected` (possibly all of it).
::testing::AssertionResult is_prefix(std::string_view actual, std::string_view expected);

} // namespace wavrot_test
