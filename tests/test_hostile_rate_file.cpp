// Hostile "df.txt" files, end to end with the built tool: binary junk, huge
// files, files that are not files, very long lines. The rate is whatever the
// first item gives by the item rules, and the run finishes promptly: nothing
// past the first item is needed, and nothing that is not a regular file is
// read at all.
#include "run_tool.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace wavrot_test;

std::string random_bytes(std::size_t n, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::string bytes(n, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random() & 0xFF);
  return bytes;
}

// A regular file of `apparent_length` bytes that begins with `start`; the rest
// is a hole that reads as zero bytes.
void sparse_file(const fs::path& path, const std::string& start, std::uint64_t apparent_length) {
  write_file(path, start);
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(apparent_length)), 0);
}

struct rate_file_case {
  const char* what;
  std::function<void(const fs::path& df_txt, std::vector<int>& held_open)> set_up;
  double rate;
};

// Reading a file this size to its end would take far longer than the patience.
constexpr std::uint64_t one_tib = std::uint64_t{1} << 40;

TEST(HostileRateFile, RateFromTheFirstItemAndTheRunFinishes) {
  const rate_file_case cases[] = {
      // Binary junk.
      {"a radix number, then a megabyte of random bytes",
       [](const fs::path& f, auto&) { write_file(f, "&H7F\x80" + random_bytes(1 << 20, 1)); }, 127.0},
      {"a NUL inside a floating item, then random bytes",
       [](const fs::path& f, auto&) { write_file(f, std::string("2\0.5", 4) + random_bytes(1 << 20, 2)); }, 2.0},
      {"form feed and vertical tab before the digits", [](const fs::path& f, auto&) { write_file(f, "\f\v5\n"); }, 5.0},
      {"UTF-16 text", [](const fs::path& f, auto&) { write_file(f, std::string("\xFF\xFE" "2\0.\0" "5\0", 8)); }, 0.0},
      // Huge files.
      {"1 TiB, sparse after the first line",
       [](const fs::path& f, auto&) { sparse_file(f, "1.5\n", one_tib); }, 1.5},
      {"1 TiB of zero bytes", [](const fs::path& f, auto&) { sparse_file(f, "", one_tib); }, 0.0},
      {"64 MiB of blanks, then the number",
       [](const fs::path& f, auto&) { write_file(f, std::string(64 << 20, ' ') + "\t-0.75\n9"); }, -0.75},
      // Very long lines: only the first 67 bytes of the item count.
      {"a megabyte-long number",
       [](const fs::path& f, auto&) {
         write_file(f, "1.25" + std::string(63, '0') + "1e2" + std::string(1 << 20, '5') + "\n3");
       },
       1.25},
      {"a short item, then a megabyte on the same line",
       [](const fs::path& f, auto&) { write_file(f, "-3," + std::string(1 << 20, '9') + "\n4"); }, -3.0},
      {"quoted blanks a megabyte long",
       [](const fs::path& f, auto&) { write_file(f, "\"  2.5" + std::string(1 << 20, ' ') + "\"\n"); }, 2.5},
      // Not regular files: unreadable, rate 0.
      {"a directory", [](const fs::path& f, auto&) { fs::create_directory(f); }, 0.0},
      {"a FIFO without a writer", [](const fs::path& f, auto&) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }, 0.0},
      {"a FIFO with a number waiting in it",
       [](const fs::path& f, std::vector<int>& held_open) {
         ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0);
         const int fd = ::open(f.c_str(), O_RDWR | O_NONBLOCK);
         ASSERT_GE(fd, 0);
         held_open.push_back(fd);
         ASSERT_EQ(::write(fd, "2.5\n", 4), 4);
       },
       0.0},
      {"a device without end", [](const fs::path& f, auto&) { fs::create_symlink("/dev/zero", f); }, 0.0},
      {"a dangling symbolic link", [](const fs::path& f, auto&) { fs::create_symlink("nowhere.txt", f); }, 0.0},
  };

  const std::string input = recording(2000, 3);
  for (const rate_file_case& c : cases) {
    SCOPED_TRACE(c.what);
    scratch_directory dir;
    write_file(dir / "rec.wav", input);
    std::vector<int> held_open;
    c.set_up(dir / "df.txt", held_open);

    const auto start = std::chrono::steady_clock::now();
    const tool_result result = run_patiently(dir.path(), {"rec.wav"});
    const auto took = std::chrono::steady_clock::now() - start;
    for (const int fd : held_open) ::close(fd);

    if (result.timed_out) return; // failed already; the rest would say nothing new
    EXPECT_LT(took, std::chrono::seconds(10));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    const std::string whole_frames = input.substr(0, input.size() - 3);
    EXPECT_TRUE(same_bytes(read_file(dir / "rec_rot.wav"), rotated_recording(whole_frames, c.rate)))
        << "expected rate " << c.rate;
  }
}

} // namespace
