// Outputs the built tool cannot create or write, end to end: a device that is
// full, a directory, links into nowhere or through a file, a FIFO without a
// reader, and a disk that fills up during the run or is full before it. Each
// case checks the exit status, the one line on standard error, that the input
// and whatever stood at the output's path are left as they were, and that
// whatever output could be written is exact.
#include "private_mounts.hpp"
#include "run_tool.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

using namespace wavrot_test;

using Faults = tool_test;

struct output_case {
  const char* what;
  std::function<void(const fs::path& dir)> set_up;
  std::string message;
  std::function<void(const fs::path& dir)> left_alone;  // what must still be as it was
};

TEST_F(Faults, OutputThatCannotBeCreatedOrWritten) {
  const output_case cases[] = {
      {"a symbolic link to /dev/full",
       [](const fs::path& dir) { fs::create_symlink("/dev/full", dir / "rec_rot.wav"); },
       "cannot write output 'rec_rot.wav': No space left on device",
       [](const fs::path& dir) {
         EXPECT_EQ(fs::read_symlink(dir / "rec_rot.wav"), "/dev/full");
         EXPECT_TRUE(fs::is_character_file("/dev/full"));
       }},
      {"a directory",
       [](const fs::path& dir) {
         fs::create_directory(dir / "rec_rot.wav");
         write_file(dir / "rec_rot.wav" / "kept.txt", "kept");
       },
       "cannot create output 'rec_rot.wav': Is a directory",
       [](const fs::path& dir) { EXPECT_EQ(read_file(dir / "rec_rot.wav" / "kept.txt"), "kept"); }},
      // The output's directory is always one on the input's own path, so a
      // missing one is reached through a link, which dangles.
      {"a symbolic link into a missing directory",
       [](const fs::path& dir) { fs::create_symlink("gone/rec_rot.wav", dir / "rec_rot.wav"); },
       "cannot create output 'rec_rot.wav': not writing through a dangling symbolic link",
       [](const fs::path& dir) { EXPECT_FALSE(fs::exists(dir / "gone")); }},
      {"a symbolic link through a file",
       [](const fs::path& dir) {
         write_file(dir / "plain", "plain file");
         fs::create_symlink("plain/rec_rot.wav", dir / "rec_rot.wav");
       },
       "cannot create output 'rec_rot.wav': Not a directory",
       [](const fs::path& dir) { EXPECT_EQ(read_file(dir / "plain"), "plain file"); }},
      // Waiting for a reader would block the tool for ever.
      {"a FIFO without a reader",
       [](const fs::path& dir) { ASSERT_EQ(::mkfifo((dir / "rec_rot.wav").c_str(), 0600), 0); },
       "cannot create output 'rec_rot.wav': No such device or address",
       [](const fs::path& dir) { EXPECT_TRUE(fs::is_fifo(dir / "rec_rot.wav")); }},
  };
  for (const output_case& c : cases) {
    SCOPED_TRACE(c.what);
    scratch_directory dir;
    write_file(dir / "rec.wav", long_recording());
    write_file(dir / "df.txt", "0.7");
    c.set_up(dir.path());
    expect_failure(run_patiently(dir.path(), {"rec.wav"}), c.message);
    EXPECT_TRUE(same_bytes(read_file(dir / "rec.wav"), long_recording()));
    c.left_alone(dir.path());
  }
}

// A really full disk: a small tmpfs mounted in a mount namespace of the test's
// own, which goes away with the test process even if it dies.
class FullDisk : public tool_test {
 protected:
  static constexpr std::uint64_t disk_bytes = 256 * 1024;

  void SetUp() override {
    disk_ = dir_ / "full";
    fs::create_directory(disk_);
    if (const std::string why = enter_private_mount_namespace(); !why.empty()) {
      GTEST_SKIP() << "full disk not tested: " << why;
    }
    const std::string options = "size=" + std::to_string(disk_bytes) + ",mode=0755";
    if (::mount("tmpfs", disk_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
      GTEST_SKIP() << "full disk not tested: cannot mount a tmpfs (" << std::strerror(errno) << ")";
    }
    mounted_ = true;
    write("df.txt", "0.7");
    write("rec.wav", long_recording());
    // The input lies outside; the output lands next to the link, on the small disk.
    fs::create_symlink(dir_ / "rec.wav", disk_ / "rec.wav");
  }
  void TearDown() override {
    if (mounted_) ::umount2(disk_.c_str(), MNT_DETACH);
  }

  std::uint64_t free_bytes() const {
    struct statvfs info {};
    if (::statvfs(disk_.c_str(), &info) != 0) return ~std::uint64_t{0};
    return std::uint64_t{info.f_bavail} * info.f_frsize;
  }

  fs::path disk_;
  bool mounted_ = false;
};

TEST_F(FullDisk, OutputKeepsEverythingThatFits) {
  ASSERT_GT(long_recording().size(), 2 * disk_bytes);
  expect_failure(run({"full/rec.wav"}), "cannot write output 'full/rec_rot.wav': No space left on device");
  const std::string output = read_file(disk_ / "rec_rot.wav");
  EXPECT_GT(output.size(), disk_bytes / 2);
  EXPECT_TRUE(is_prefix(output, rotated_recording(long_recording(), 0.7)));
  EXPECT_EQ(free_bytes(), 0u) << "space was left unused on the full disk";
  EXPECT_TRUE(same_bytes(read("rec.wav"), long_recording()));
}

TEST_F(FullDisk, DiskFullBeforeTheRunLeavesAnEmptyOutput) {
  // Fill the disk to its last byte.
  const int filler = ::open((disk_ / "filler").c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(filler, 0);
  const std::string block(4096, 'f');
  while (::write(filler, block.data(), block.size()) > 0) {
  }
  ::close(filler);
  ASSERT_EQ(free_bytes(), 0u);

  expect_failure(run({"full/rec.wav"}), "cannot write output 'full/rec_rot.wav': No space left on device");
  ASSERT_TRUE(fs::exists(disk_ / "rec_rot.wav"));
  EXPECT_EQ(fs::file_size(disk_ / "rec_rot.wav"), 0u);
  EXPECT_TRUE(same_bytes(read("rec.wav"), long_recording()));
}

} // namespace
