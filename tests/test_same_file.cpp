// An output path that leads to the input file itself, end to end with the
// built tool: through a chain of links, an absolute link, a linked directory,
// a hard link to a read-only input; and through another mount, an overlay's
// lower layer or a FUSE mirror, whose files report devices of their own. The
// tool refuses and the input stays as it was; where the two files cannot be
// told apart beforehand, the run fails instead of passing for a whole one.
// Also an output whose size a FUSE mirror's cache hides. (The plain symbolic
// and hard links are in test_end_to_end, an input whose identity is unknown in
// test_permissions.)
#include "private_mounts.hpp"
#include "run_tool.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace wavrot_test;

using Faults = tool_test;

struct same_file_case {
  const char* what;
  std::string argument;
  std::string file;  // the one real file, which must stay intact
  std::function<void(const fs::path& dir)> set_up;
};

TEST_F(Faults, OutputThatIsTheInputIsRefused) {
  const same_file_case cases[] = {
      {"a chain of two symbolic links", "rec.wav", "rec.wav",
       [](const fs::path& dir) {
         fs::create_symlink("hop.wav", dir / "rec_rot.wav");
         fs::create_symlink("rec.wav", dir / "hop.wav");
       }},
      {"an absolute symbolic link", "rec.wav", "rec.wav",
       [](const fs::path& dir) { fs::create_symlink(dir / "rec.wav", dir / "rec_rot.wav"); }},
      {"the input is the link and the output the file", "take.wav", "take_rot.wav",
       [](const fs::path& dir) { fs::create_symlink("take_rot.wav", dir / "take.wav"); }},
      {"a hard link to a read-only input", "rec.wav", "rec.wav",
       [](const fs::path& dir) {
         fs::permissions(dir / "rec.wav", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         fs::create_hard_link(dir / "rec.wav", dir / "rec_rot.wav");
       }},
      {"a link through a linked directory", "data/rec.wav", "data/rec.wav",
       [](const fs::path& dir) {
         fs::create_directory_symlink("data", dir / "alias");
         fs::create_symlink("../alias/rec.wav", dir / "data" / "rec_rot.wav");
       }},
  };
  for (const same_file_case& c : cases) {
    SCOPED_TRACE(c.what);
    scratch_directory dir;
    fs::create_directory(dir / "data");
    write_file(dir / c.file, long_recording());
    write_file(dir / "df.txt", "0.7");
    c.set_up(dir.path());
    const std::string output = c.argument.substr(0, c.argument.size() - 4) + "_rot.wav";
    expect_failure(run_patiently(dir.path(), {c.argument}),
                   "output '" + output + "' is the input file itself; nothing written");
    EXPECT_TRUE(same_bytes(read_file(dir / c.file), long_recording()));
  }
}

// The output is the input reached through another mount: the input is a file
// of an overlay, the output a link to the file of its lower layer that the
// overlay reads. The two report different devices, so the output cannot be
// told from another file before it is emptied; emptying it empties the input,
// and the run must not pass for a whole one over an empty file. The overlay's
// layers lie on a tmpfs of their own, in a mount namespace of the test's own.
class OverlayInput : public tool_test {
 protected:
  void SetUp() override {
    if (const std::string why = enter_private_mount_namespace(); !why.empty()) {
      GTEST_SKIP() << "overlay not tested: " << why;
    }
    const fs::path layers = dir_ / "layers";
    fs::create_directory(layers);
    if (const std::string why = mount_here("tmpfs", layers, "mode=0755"); !why.empty()) {
      GTEST_SKIP() << "overlay not tested: " << why;
    }
    for (const char* layer : {"lower", "upper", "work"}) fs::create_directory(layers / layer);
    write_file(layers / "lower" / "rec.wav", long_recording());
    fs::create_symlink(layers / "lower" / "rec.wav", layers / "lower" / "rec_rot.wav");
    write("df.txt", "0.7");
    fs::create_directory(dir_ / "merged");
    const std::string options = "lowerdir=" + (layers / "lower").string() + ",upperdir=" +
                                (layers / "upper").string() + ",workdir=" + (layers / "work").string();
    if (const std::string why = mount_here("overlay", dir_ / "merged", options); !why.empty()) {
      GTEST_SKIP() << "overlay not tested: " << why;
    }
  }
  void TearDown() override {
    for (auto it = mounted_.rbegin(); it != mounted_.rend(); ++it) ::umount2(it->c_str(), MNT_DETACH);
  }

 private:
  // Mounts a file system of this type; empty when done, else why not.
  std::string mount_here(const char* type, const fs::path& target, const std::string& options) {
    if (::mount(type, target.c_str(), type, 0, options.c_str()) != 0) {
      return std::string("cannot mount ") + type + " here (" + std::strerror(errno) + ")";
    }
    mounted_.push_back(target);
    return "";
  }

  std::vector<fs::path> mounted_;
};

TEST_F(OverlayInput, OutputLinkedToTheLowerFileFailsTheRun) {
  struct stat input {}, output {};
  ASSERT_EQ(::stat(path_of("merged/rec.wav").c_str(), &input), 0);
  ASSERT_EQ(::stat(path_of("merged/rec_rot.wav").c_str(), &output), 0);
  ASSERT_NE(input.st_dev, output.st_dev) << "the two paths were meant to look like different files";
  expect_failure(run({"merged/rec.wav"}), "cannot read input 'merged/rec.wav': the file ended early");
}

// A FUSE mirror of the directory "real" at "mirror" (bindfs), in a mount
// namespace of the test's own. It keeps sizes and names for a minute, as sshfs
// or rclone keep them, so a file grown behind it still shows its old size
// through it. Like the overlay, it reports a device of its own.
class FuseMirror : public tool_test {
 protected:
  void SetUp() override {
    fs::create_directory(dir_ / "real");
    fs::create_directory(dir_ / "mirror");
    if (const std::string why = enter_private_mount_namespace(); !why.empty()) {
      GTEST_SKIP() << "FUSE mirror not tested: " << why;
    }
    run_options options = within(patience);
    options.binary = "/bin/sh";
    const tool_result bindfs =
        run_tool(dir_.path(), {"-c", "exec bindfs -o attr_timeout=60,entry_timeout=60 real mirror"}, options);
    if (bindfs.status == 127) GTEST_SKIP() << "FUSE mirror not tested: bindfs not found (scripts/install_deps.sh installs it)";
    if (bindfs.status != 0) GTEST_SKIP() << "FUSE mirror not tested: bindfs cannot mount here: " << bindfs.err;
    mounted_ = true;
    write("df.txt", "0.7");
  }
  void TearDown() override {
    if (mounted_) ::umount2(path_of("mirror").c_str(), MNT_DETACH);
  }

  static off_t size_of(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_size : -1;
  }

 private:
  bool mounted_ = false;
};

// The output was empty when the mirror last saw it and has grown since: it
// must be emptied all the same, not written over with its old tail kept.
TEST_F(FuseMirror, OutputGrownBehindTheCacheIsEmptied) {
  const std::string input = recording(1000);
  write("real/rec.wav", input);
  write("real/rec_rot.wav", "");
  ASSERT_EQ(size_of(path_of("mirror/rec_rot.wav")), 0);
  write("real/rec_rot.wav", std::string(3 * input.size(), 'x'));
  if (size_of(path_of("mirror/rec_rot.wav")) != 0) {
    GTEST_SKIP() << "not tested: the mirror did not keep the output's old size";
  }
  expect_success(run({"mirror/rec.wav"}));
  EXPECT_TRUE(same_bytes(read("real/rec_rot.wav"), rotated_recording(input, 0.7)));
}

// The output is a link to the input through the mirror, whose device differs
// from the input's: as with the overlay, emptying it empties the input, and
// the run fails.
TEST_F(FuseMirror, OutputLinkedToTheInputThroughTheMirrorFailsTheRun) {
  write("real/rec.wav", long_recording());
  fs::create_symlink(dir_ / "mirror" / "rec.wav", dir_ / "real" / "rec_rot.wav");
  struct stat input {}, output {};
  ASSERT_EQ(::stat(path_of("real/rec.wav").c_str(), &input), 0);
  ASSERT_EQ(::stat(path_of("real/rec_rot.wav").c_str(), &output), 0);
  ASSERT_NE(input.st_dev, output.st_dev) << "the two paths were meant to look like different files";
  expect_failure(run({"real/rec.wav"}), "cannot read input 'real/rec.wav': the file ended early");
}

} // namespace
