// Faults met by the built tool, end to end: a full disk, outputs that cannot
// be created or written, inputs that cannot be opened, sized, read (from the
// start or part way) or that change during the run, memory running out, an
// output that leads back to the input (through an overlay's lower layer or a
// FUSE mirror too, or from an input in a directory that may not be searched),
// an output whose size a FUSE mirror's cache hides, and several failures in
// one run. Each case checks
// the exit status, the one line on standard error, and that nothing the tool
// could have kept is lost: the input stays as it was, other files are left
// alone, and whatever output could be written is exact.
#include "preloaded_faults.hpp"
#include "run_sequence.hpp"
#include "run_tool.hpp"
#include "rotation/kernel_choice.hpp"
#include "sample_path.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

using namespace wavrot_test;

// Far more than any run here needs; a tool still running then is stuck.
constexpr std::chrono::seconds patience{30};

class Faults : public scratch_test {
 protected:
  tool_result run(const std::vector<std::string>& arguments, run_options options = {}) {
    options.time_limit = patience;
    tool_result result = run_tool(dir_.path(), arguments, options);
    EXPECT_FALSE(result.timed_out) << "the tool was still running after " << patience.count() << " s";
    return result;
  }
};

// A recording of several blocks of the frame loop, and a remainder.
const std::string& long_recording() {
  static const std::string bytes = recording(3 * wavrot::block_frames + 5'000, 5);
  return bytes;
}

// ---------------------------------------------------------------------------
// The output cannot be created or written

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
    const tool_result result = run_tool(dir.path(), {"rec.wav"}, within(patience));
    EXPECT_FALSE(result.timed_out);
    expect_failure(result, c.message);
    EXPECT_TRUE(same_bytes(read_file(dir / "rec.wav"), long_recording()));
    c.left_alone(dir.path());
  }
}

// ---------------------------------------------------------------------------
// A really full disk: a small tmpfs mounted in a mount namespace of the test's
// own, which goes away with the test process even if it dies.

// Moves the test process into a mount namespace of its own with private
// mounts. Empty when done, else why not.
std::string enter_private_mount_namespace() {
  if (::unshare(CLONE_NEWNS) != 0) {
    return std::string("no mount namespace of our own here (") + std::strerror(errno) +
           "); it needs root or CAP_SYS_ADMIN";
  }
  if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    return std::string("cannot make the mounts private (") + std::strerror(errno) + ")";
  }
  return "";
}

class FullDisk : public Faults {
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
  EXPECT_TRUE(is_prefix(output, rotated(long_recording(), 44, 0.7)));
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

// ---------------------------------------------------------------------------
// The input cannot be opened, or not read: an empty output is left, and
// nothing blocks.

struct input_case {
  const char* what;
  std::function<void(const fs::path& dir)> set_up;
  std::string message;
};

TEST_F(Faults, InputThatCannotBeOpenedOrRead) {
  const input_case cases[] = {
      {"missing", [](const fs::path&) {}, "cannot open input 'in.wav': No such file or directory"},
      {"a dangling symbolic link", [](const fs::path& dir) { fs::create_symlink("nowhere.wav", dir / "in.wav"); },
       "cannot open input 'in.wav': No such file or directory"},
      {"a directory", [](const fs::path& dir) { fs::create_directory(dir / "in.wav"); },
       "cannot open input 'in.wav': not a regular file"},
      {"a FIFO without a writer", [](const fs::path& dir) { ASSERT_EQ(::mkfifo((dir / "in.wav").c_str(), 0600), 0); },
       "cannot open input 'in.wav': not a regular file"},
      // Read as a file, it would never end.
      {"a device without end", [](const fs::path& dir) { fs::create_symlink("/dev/zero", dir / "in.wav"); },
       "cannot open input 'in.wav': not a regular file"},
      // A regular file whose first bytes cannot be read: the memory of the
      // process that opens it, at address 0.
      {"a file that fails every read", [](const fs::path& dir) { fs::create_symlink("/proc/self/mem", dir / "in.wav"); },
       "cannot read input 'in.wav': Input/output error"},
  };
  for (const input_case& c : cases) {
    SCOPED_TRACE(c.what);
    scratch_directory dir;
    write_file(dir / "in_rot.wav", "an earlier output");
    c.set_up(dir.path());
    const tool_result result = run_tool(dir.path(), {"in.wav"}, within(patience));
    EXPECT_FALSE(result.timed_out) << "the tool blocked";
    expect_failure(result, c.message);
    EXPECT_TRUE(fs::is_regular_file(dir / "in_rot.wav"));
    EXPECT_EQ(fs::file_size(dir / "in_rot.wav"), 0u);
  }
}

// The bytes waiting in a pipe are not the tool's to take.
TEST_F(Faults, FifoWithAWriterIsNeitherReadNorWaitedFor) {
  const fs::path fifo = dir_ / "in.wav";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Both ends in one descriptor: the pipe has a writer that never closes it.
  const int pipe_fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(pipe_fd, 0);
  const std::string waiting = recording(100);
  ASSERT_EQ(::write(pipe_fd, waiting.data(), waiting.size()), static_cast<ssize_t>(waiting.size()));

  expect_failure(run({"in.wav"}), "cannot open input 'in.wav': not a regular file");
  EXPECT_EQ(read("in_rot.wav"), "");

  std::string left(waiting.size() + 1, '\0');
  const ssize_t got = ::read(pipe_fd, left.data(), left.size());
  ::close(pipe_fd);
  ASSERT_EQ(got, static_cast<ssize_t>(waiting.size()));
  left.resize(static_cast<std::size_t>(got));
  EXPECT_TRUE(same_bytes(left, waiting));
}

// A read error part way through: the tool stops there, and the output holds
// only bytes it is sure of, the header and the whole frames read before the
// error. The reads fail through a library preloaded into the tool.
struct read_error_case {
  const char* what;
  std::uint64_t bad_byte;        // the first byte that cannot be read
  std::uint64_t output_length;   // what the output keeps
};

TEST_F(Faults, ReadErrorEndsTheOutputAfterTheLastWholeFrameRead) {
  constexpr std::uint64_t block = wavrot::frame_bytes * wavrot::block_frames;
  const read_error_case cases[] = {
      {"inside the header's search window", 100, 0},
      {"at the start of the second block", 44 + block, 44 + block},
      {"inside a frame of the third block", 44 + 2 * block + 8 * 100 + 5, 44 + 2 * block + 8 * 100},
  };
  write("df.txt", "0.7");
  const std::string expected = rotated(long_recording(), 44, 0.7);
  for (const read_error_case& c : cases) {
    SCOPED_TRACE(c.what);
    write("rec.wav", long_recording());
    run_options options;
    const std::string bad_byte = file_identity(dir_ / "rec.wav") + ":" + std::to_string(c.bad_byte);
    options.environment = preloaded_faults({"WAVROT_FAILING_READS=" + bad_byte});
    expect_failure(run({"rec.wav"}, options), "cannot read input 'rec.wav': Input/output error");
    const std::string output = read("rec_rot.wav");
    EXPECT_EQ(output.size(), c.output_length);
    EXPECT_TRUE(is_prefix(output, expected));
    EXPECT_TRUE(same_bytes(read("rec.wav"), long_recording()));
  }
}

// Several failures in one run: the first met is reported, whichever file met
// it. The input's reads and the output's close fail through the preloaded
// library; the output's writes stop at a file size limit.
struct failure_order_case {
  const char* what;
  std::uint64_t bad_byte;         // the input's first unreadable byte
  std::uint64_t file_size_limit;  // 0: none
  bool close_fails;               // closing the output fails too
  std::string message;
  std::uint64_t output_length;    // what the output keeps
};

TEST_F(Faults, FirstFailureMetIsReported) {
  constexpr std::uint64_t block = wavrot::frame_bytes * wavrot::block_frames;
  const failure_order_case cases[] = {
      {"a read error, then a failed close", 44 + block, 0, true, "cannot read input 'rec.wav': Input/output error",
       44 + block},
      // The header's write fails; the frame loop's first read then meets the error.
      {"a failed write, then a read error", 1000, 20, false, "cannot write output 'rec_rot.wav': File too large", 20},
  };
  write("df.txt", "0.7");
  write("rec.wav", long_recording());
  const std::string expected = rotated(long_recording(), 44, 0.7);
  for (const failure_order_case& c : cases) {
    SCOPED_TRACE(c.what);
    write("rec_rot.wav", "an earlier output");
    run_options options;
    options.file_size_limit = c.file_size_limit;
    std::vector<std::string> faults = {"WAVROT_FAILING_READS=" + file_identity(dir_ / "rec.wav") + ":" +
                                       std::to_string(c.bad_byte)};
    if (c.close_fails) faults.push_back("WAVROT_FAILING_CLOSE=" + file_identity(dir_ / "rec_rot.wav") + ":1");
    options.environment = preloaded_faults(faults);
    expect_failure(run({"rec.wav"}, options), c.message);
    const std::string output = read("rec_rot.wav");
    EXPECT_EQ(output.size(), c.output_length);
    EXPECT_TRUE(is_prefix(output, expected));
  }
}

// The input's size cannot be found once it is open (a stale NFS handle, a
// FUSE server gone): it counts as an input that cannot be opened, never as an
// empty one. Every fstat of the input is made to fail in turn, from the first
// call on, then from the second, and so on; once the failing call would come
// after the tool's last, the run must be whole. The first is the lookup's:
// failing there, it leaves the input's identity unknown, so the earlier output
// (which might be the input) is kept; after it the output is emptied.
TEST_F(Faults, FailedSizeQueryOfTheInputIsNeverTakenForAnEmptyFile) {
  write("df.txt", "0.7");
  write("rec.wav", long_recording());
  const std::string expected = rotated(long_recording(), 44, 0.7);
  bool whole = false;
  for (int call = 1; call <= 10 && !whole; ++call) {
    SCOPED_TRACE("fstat of the input failing from its call " + std::to_string(call) + " on");
    write("rec_rot.wav", "an earlier output");
    run_options options;
    const std::string failing_call = file_identity(dir_ / "rec.wav") + ":" + std::to_string(call);
    options.environment = preloaded_faults({"WAVROT_FAILING_FSTAT=" + failing_call});
    const tool_result result = run({"rec.wav"}, options);
    whole = result.status == 0;
    if (whole) {
      expect_success(result);
      EXPECT_TRUE(same_bytes(read("rec_rot.wav"), expected));
    } else {
      expect_failure(result, "cannot open input 'rec.wav': Input/output error");
      EXPECT_EQ(read("rec_rot.wav"), call == 1 ? "an earlier output" : "");
    }
  }
  EXPECT_TRUE(whole) << "no run got past its failing calls";
  EXPECT_TRUE(same_bytes(read("rec.wav"), long_recording()));
}

// ---------------------------------------------------------------------------
// Memory. Under any limit on its address space the tool either does not start
// at all (the loader fails, and says so), or runs to the end, or stops with
// one line saying that memory ran out; it never aborts.

// The tool never started: the loader failed (it ends with status 127, in
// words of its own that differ from one failure and C library to the next,
// "error while loading shared libraries", "cannot allocate TLS data
// structures"), or execve did (the run helper's 127). The tool itself ends
// with 0 or 1, and its messages begin with its name.
bool did_not_start(const tool_result& result) {
  return result.status == 127 && result.out.empty() && result.err.rfind("wavrot: ", 0) != 0;
}

TEST_F(Faults, MemoryRunningOutIsReportedLikeAnyFailure) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "not tested under AddressSanitizer, which needs terabytes of address space";
#endif
  write("rec.wav", long_recording());
  write("df.txt", "0.7");
  const std::string expected = rotated(long_recording(), 44, 0.7);
  int finished = 0;
  // From too little for the loader to enough for the run, in steps far
  // smaller than the tool's allocations.
  for (std::uint64_t limit = 2 << 20; limit <= 24 << 20; limit += 64 << 10) {
    SCOPED_TRACE("address space limited to " + std::to_string(limit >> 10) + " KiB");
    run_options options;
    options.address_space_limit = limit;
    const tool_result result = run({"rec.wav"}, options);
    if (did_not_start(result)) continue;
    if (result.status == 0) {
      ++finished;
      EXPECT_EQ(result.err, "");
      EXPECT_TRUE(same_bytes(read("rec_rot.wav"), expected));
    } else {
      expect_failure(result, "out of memory");
    }
  }
  EXPECT_GT(finished, 0) << "no limit tried was enough for a run";
}

// ---------------------------------------------------------------------------
// Permissions. Root reads and writes whatever it likes, so as root these run
// the tool as the unprivileged user "nobody".

class Permissions : public Faults {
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

// ---------------------------------------------------------------------------
// The output path leads to the input file itself. (The plain symbolic and hard
// link are in test_end_to_end.)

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
    const tool_result result = run_tool(dir.path(), {c.argument}, within(patience));
    EXPECT_FALSE(result.timed_out);
    expect_failure(result, "output '" + output + "' is the input file itself; nothing written");
    EXPECT_TRUE(same_bytes(read_file(dir / c.file), long_recording()));
  }
}

// The output is the input reached through another mount: the input is a file
// of an overlay, the output a link to the file of its lower layer that the
// overlay reads. The two report different devices, so the output cannot be
// told from another file before it is emptied; emptying it empties the input,
// and the run must not pass for a whole one over an empty file. The overlay's
// layers lie on a tmpfs of their own, in a mount namespace of the test's own.
class OverlayInput : public Faults {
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
class FuseMirror : public Faults {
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
  EXPECT_TRUE(same_bytes(read("real/rec_rot.wav"), rotated(input, 44, 0.7)));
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

// ---------------------------------------------------------------------------
// The input changes under a running tool. The frame loop calls a hook once it
// has fixed the frame count, so the run happens in this process.

fs::path resized_input;
std::uint64_t resized_length = 0;

void resize_input() { ASSERT_EQ(::truncate(resized_input.c_str(), static_cast<off_t>(resized_length)), 0); }

struct run_in_process_result {
  int status;
  std::string err;
};

// Runs the tool's entry point in `dir` with standard error caught in a file.
run_in_process_result run_in_process(const fs::path& dir, const std::string& argument,
                                     std::function<void()> frame_count_fixed) {
  const fs::path previous = fs::current_path();
  fs::current_path(dir);
  std::fflush(stderr);
  const int saved_stderr = ::dup(2);
  const int caught = ::open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::dup2(caught, 2);
  ::close(caught);

  std::string program = "wavrot", path = argument;
  char* argv[] = {program.data(), path.data(), nullptr};
  const int status = wavrot::run(2, argv, {wavrot::widest_kernel(), std::move(frame_count_fixed)});

  std::fflush(stderr);
  ::dup2(saved_stderr, 2);
  ::close(saved_stderr);
  fs::current_path(previous);
  return {status, read_file(dir / "stderr.txt")};
}

struct change_case {
  const char* what;
  std::uint64_t length;  // of the input once the frames are counted
};

TEST_F(Faults, InputChangedWhileRunning) {
  constexpr std::uint64_t frames = 3 * wavrot::block_frames + 3'000;  // several blocks of the frame loop
  const std::string original = recording(frames, 3);
  const std::uint64_t frames_end = 44 + 8 * frames;
  const change_case cases[] = {
      {"cut inside a sample", 44 + 8 * 1000 + 5},
      {"cut after a whole block", 44 + 8 * wavrot::block_frames},
      {"cut inside the last frame", frames_end - 4},
      {"cut to the header", 44},
      {"cut to nothing", 0},
      {"cut to the remainder", frames_end},
      {"grown", original.size() + 10000},
  };
  write("df.txt", "0.7");
  for (const change_case& c : cases) {
    SCOPED_TRACE(c.what);
    write("rec.wav", original);
    resized_input = dir_ / "rec.wav";
    resized_length = c.length;
    const run_in_process_result result = run_in_process(dir_.path(), "rec.wav", resize_input);

    if (c.length >= frames_end) {
      EXPECT_EQ(result.status, 0);
      EXPECT_EQ(result.err, "");
    } else {
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(result.err, "wavrot: cannot read input 'rec.wav': the file ended early\n");
    }
    // Every counted frame is written, exact as far as its samples were still there.
    EXPECT_TRUE(same_bytes(read("rec_rot.wav"), rotated_after_cut(original, c.length, 0.7)));
  }
}

} // namespace
