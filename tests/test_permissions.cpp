// Permissions, end to end with the built tool: an input that may not be read,
// one that may not be read but is linked as the output, an input in a
// directory that may not be searched, and an output that may not be written.
// What the tool may not touch stays as it was. Root reads and writes whatever
// it likes, so as root these run the tool as the unprivileged user "nobody".
#include "private_mounts.hpp"
#include "run_tool.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <pwd.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

using namespace wavrot_test;

class Permissions : public tool_test {
 protected:
  void SetUp() override {
    if (::geteuid() == 0) {
      const passwd* nobody = ::getpwnam("nobody");
      if (nobody == nullptr) GTEST_SKIP() << "permissions not tested: running as root and there is no user 'nobody'";
      options_.user_id = static_cast<int>(nobody->pw_uid);
      options_.group_id = static_cast<int>(nobody->pw_gid);
      // The user must reach the tool and may write in the scratch directory.
      fs::copy_file(WAVROT_BINARY, dir_ / "wavrot");
      fs::permissions(dir_ / "wavrot", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                           fs::perms::others_read | fs::perms::others_exec);
      options_.binary = (dir_ / "wavrot").string();
    }
    fs::permissions(dir_.path(), fs::perms::all);
    write("df.txt", "0.7");
  }

  tool_result run_unprivileged(const std::vector<std::string>& arguments) { return run(arguments, options_); }
  // The helper's own exit codes: the user could not be switched, the
  // directory not entered, the program not started.
  static bool not_started(const tool_result& result) { return result.status >= 125 && result.status <= 127; }

  run_options options_;
};

TEST_F(Permissions, InputThatCannotBeRead) {
  write("rec.wav", long_recording());
  fs::permissions(dir_ / "rec.wav", fs::perms::none);
  const tool_result result = run_unprivileged({"rec.wav"});
  if (not_started(result)) GTEST_SKIP() << "unreadable input not tested: the tool could not be started as an unprivileged user here";
  expect_failure(result, "cannot open input 'rec.wav': Permission denied");
  EXPECT_EQ(read("rec_rot.wav"), "");
  EXPECT_TRUE(same_bytes(read("rec.wav"), long_recording()));
}

// The owner may write the input but not read it, and the output path leads
// back to it: that the input cannot be opened must not let it be emptied.
TEST_F(Permissions, UnreadableInputLinkedAsOutputIsLeftAlone) {
  const std::string input = recording(1000);
  const std::vector<std::pair<const char*, std::function<void()>>> links = {
      {"a symbolic link", [this] { fs::create_symlink("rec.wav", dir_ / "rec_rot.wav"); }},
      {"a hard link", [this] { fs::create_hard_link(dir_ / "rec.wav", dir_ / "rec_rot.wav"); }},
  };
  for (const auto& [what, make_link] : links) {
    SCOPED_TRACE(what);
    write("rec.wav", input);
    if (options_.user_id >= 0) {
      ASSERT_EQ(::chown(path_of("rec.wav").c_str(), static_cast<uid_t>(options_.user_id),
                        static_cast<gid_t>(options_.group_id)), 0);
    }
    fs::permissions(dir_ / "rec.wav", fs::perms::owner_write);
    make_link();
    const tool_result result = run_unprivileged({"rec.wav"});
    if (not_started(result)) GTEST_SKIP() << "not tested: the tool could not be started as an unprivileged user here";
    expect_failure(result, "cannot open input 'rec.wav': Permission denied");
    fs::permissions(dir_ / "rec.wav", fs::perms::owner_read, fs::perm_options::add);
    EXPECT_TRUE(same_bytes(read("rec.wav"), input));
    fs::remove(dir_ / "rec_rot.wav");
    fs::remove(dir_ / "rec.wav");
  }
}

// The input lies in a directory that the user may not search, so its path
// cannot be followed and its identity is unknown: an existing output might be
// the input reached another way, and is left as it was; a missing one is
// still created, empty. The output of "d/ab" is "_rot.wav", here.
class UnsearchableInputDirectory : public Permissions {
 protected:
  void SetUp() override {
    Permissions::SetUp();
    if (IsSkipped()) return;
    fs::create_directory(dir_ / "d");
  }
  void TearDown() override {
    if (mounted_) ::umount2(path_of("mounted.wav").c_str(), MNT_DETACH);
  }

  // The input, which the user may read and write, as the output may be.
  void write_input() {
    write("d/ab", input_);
    fs::permissions(dir_ / "d" / "ab", writable_by_all);
  }
  // Runs the tool on "d/ab" with the directory's search permission taken from
  // everyone, its owner included, and gives it back afterwards.
  tool_result run_on_hidden_input() {
    fs::permissions(dir_ / "d", fs::perms::owner_read | fs::perms::owner_write);
    const tool_result result = run_unprivileged({"d/ab"});
    fs::permissions(dir_ / "d", fs::perms::owner_all);
    return result;
  }
  void expect_refused_with_input_intact(const tool_result& result) {
    expect_failure(result, "cannot open input 'd/ab': Permission denied");
    EXPECT_TRUE(same_bytes(read("d/ab"), input_));
  }

  static constexpr fs::perms writable_by_all = fs::perms::owner_read | fs::perms::owner_write |
                                               fs::perms::group_read | fs::perms::group_write |
                                               fs::perms::others_read | fs::perms::others_write;
  const std::string input_ = recording(1000);
  bool mounted_ = false;
};

struct unknown_input_case {
  const char* what;
  std::function<void(const fs::path& dir)> set_up;  // what stands at the output's path
  bool is_input;                                    // it is the input itself
  std::string output;                               // else what it must hold afterwards
};

TEST_F(UnsearchableInputDirectory, ExistingOutputIsLeftAsItWas) {
  const unknown_input_case cases[] = {
      {"a hard link to the input",
       [](const fs::path& dir) { fs::create_hard_link(dir / "d" / "ab", dir / "_rot.wav"); }, true, ""},
      {"an earlier output", [](const fs::path& dir) { write_file(dir / "_rot.wav", "an earlier output"); }, false,
       "an earlier output"},
      {"none yet", [](const fs::path&) {}, false, ""},
  };
  for (const unknown_input_case& c : cases) {
    SCOPED_TRACE(c.what);
    write_input();
    fs::remove(dir_ / "_rot.wav");
    c.set_up(dir_.path());
    if (exists("_rot.wav")) fs::permissions(dir_ / "_rot.wav", writable_by_all);
    const tool_result result = run_on_hidden_input();
    if (not_started(result)) GTEST_SKIP() << "not tested: the tool could not be started as an unprivileged user here";
    expect_refused_with_input_intact(result);
    EXPECT_TRUE(fs::is_regular_file(dir_ / "_rot.wav"));
    EXPECT_TRUE(same_bytes(read("_rot.wav"), c.is_input ? input_ : c.output));
  }
}

// The output has one link only, yet it is the input: the file is bind-mounted
// where the user may reach it, and the output is a symbolic link to it there.
TEST_F(UnsearchableInputDirectory, InputBindMountedElsewhereIsLeftAlone) {
  if (const std::string why = enter_private_mount_namespace(); !why.empty()) {
    GTEST_SKIP() << "bind mount not tested: " << why;
  }
  write_input();
  write("mounted.wav", "");
  if (::mount(path_of("d/ab").c_str(), path_of("mounted.wav").c_str(), nullptr, MS_BIND, nullptr) != 0) {
    GTEST_SKIP() << "bind mount not tested: cannot bind-mount a file here (" << std::strerror(errno) << ")";
  }
  mounted_ = true;
  fs::create_symlink("mounted.wav", dir_ / "_rot.wav");
  ASSERT_EQ(fs::hard_link_count(dir_ / "_rot.wav"), 1u);
  const tool_result result = run_on_hidden_input();
  if (not_started(result)) GTEST_SKIP() << "not tested: the tool could not be started as an unprivileged user here";
  expect_refused_with_input_intact(result);
}

TEST_F(Permissions, OutputThatMayNotBeWrittenKeepsItsContent) {
  write("rec.wav", long_recording());
  write("rec_rot.wav", "an earlier output");
  fs::permissions(dir_ / "rec_rot.wav", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const tool_result result = run_unprivileged({"rec.wav"});
  if (not_started(result)) GTEST_SKIP() << "read-only output not tested: the tool could not be started as an unprivileged user here";
  expect_failure(result, "cannot create output 'rec_rot.wav': Permission denied");
  EXPECT_EQ(read("rec_rot.wav"), "an earlier output");
  EXPECT_TRUE(same_bytes(read("rec.wav"), long_recording()));
}

} // namespace
