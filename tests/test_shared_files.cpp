// Files that other processes and users have a hand in, end to end with the
// built tool: a FIFO with a writer waiting for a reader, files under a lease
// as a file server holds them, both with /proc and without it, names that hold
// control bytes, and an output path that is a dangling symbolic link. The tool touches nothing that is
// not its own and says what it did in one printable line.
#include "preloaded_faults.hpp"
#include "run_tool.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace wavrot_test;
using namespace std::chrono_literals;

using SharedFiles = tool_test;

// ---------------------------------------------------------------------------
// FIFOs. A writer waits in open() until a reader comes; opening the FIFO at
// all, even to reject it at once, would let it through to write into nothing.

// A child process that opens the FIFO for writing, writes `bytes` and exits.
class waiting_writer {
 public:
  waiting_writer(const fs::path& fifo, const std::string& bytes) {
    pid_ = ::fork();
    if (pid_ == 0) {
      const int fd = ::open(fifo.c_str(), O_WRONLY);
      if (fd < 0) ::_exit(2);
      ::_exit(::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) ? 0 : 3);
    }
  }
  ~waiting_writer() {
    if (pid_ > 0 && !ended()) ::kill(pid_, SIGKILL);
    ended();
  }
  waiting_writer(const waiting_writer&) = delete;
  waiting_writer& operator=(const waiting_writer&) = delete;

  bool ended() {
    if (pid_ > 0 && ::waitpid(pid_, &status_, WNOHANG) == pid_) pid_ = -1;
    return pid_ <= 0;
  }
  // The raw wait status once ended.
  int status() const { return status_; }

 private:
  pid_t pid_ = -1;
  int status_ = -1;
};

// Everything a FIFO's writers send until they close it; a reader that never
// sees the end stops at the deadline.
std::string read_fifo(const fs::path& fifo, std::chrono::seconds deadline) {
  const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return "(cannot open)";
  std::string bytes;
  const auto end = std::chrono::steady_clock::now() + deadline;
  bool writer_seen = false;
  while (std::chrono::steady_clock::now() < end) {
    pollfd ready{fd, POLLIN, 0};
    ::poll(&ready, 1, 50);
    char buffer[4096];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0) {
      bytes.append(buffer, static_cast<std::size_t>(got));
      writer_seen = true;
    } else if (got == 0 && writer_seen) {
      break;
    }
  }
  ::close(fd);
  return bytes;
}

// The writer was not let through: it is still waiting after the run, and a
// reader that comes afterwards gets all it sends.
void expect_writer_still_waiting(waiting_writer& writer, const fs::path& fifo, const std::string& sent) {
  std::this_thread::sleep_for(200ms); // time to write, had it been let through
  EXPECT_FALSE(writer.ended()) << "the writer was let through; wait status " << writer.status();
  EXPECT_TRUE(same_bytes(read_fifo(fifo, 5s), sent)) << "what the writer sent, read after the run";
  for (int i = 0; i < 100 && !writer.ended(); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(writer.ended() && WIFEXITED(writer.status()) && WEXITSTATUS(writer.status()) == 0);
}

struct fifo_case {
  const char* what;
  const char* fifo;
  std::string message; // empty: the run succeeds, at rate 0
};

// With the FIFO in the input's place the run fails with the case's message
// and leaves the output empty; in the rate file's place it rotates at rate 0.
void expect_fifo_outcome(const scratch_directory& dir, const fifo_case& c, const std::string& input,
                         const tool_result& result) {
  if (c.message.empty()) {
    expect_success(result);
    EXPECT_TRUE(same_bytes(read_file(dir / "in_rot.wav"), rotated_recording(input, 0.0)));
  } else {
    expect_failure(result, c.message);
    EXPECT_EQ(read_file(dir / "in_rot.wav"), "");
  }
}

TEST_F(SharedFiles, FifoIsNeverOpenedSoItsWaitingWriterStaysWaiting) {
  const std::string input = recording(3000, 3);
  const fifo_case cases[] = {
      {"the input", "in.wav", "cannot open input 'in.wav': not a regular file"},
      {"the rate file", "df.txt", ""},
  };
  for (const fifo_case& c : cases) {
    SCOPED_TRACE(c.what);
    scratch_directory dir;
    write_file(dir / "in.wav", input);
    const fs::path fifo = dir / c.fifo;
    fs::remove(fifo); // the FIFO takes the file's place
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string sent = c.message.empty() ? "2.5\n" : input;
    waiting_writer writer(fifo, sent);
    std::this_thread::sleep_for(200ms); // into its open()

    const tool_result result = run_patiently(dir.path(), {"in.wav"});
    expect_fifo_outcome(dir, c, input, result);
    expect_writer_still_waiting(writer, fifo, sent);
  }
}

// ---------------------------------------------------------------------------
// Leases. A file server (Samba, the NFS server) holds a lease on a file and
// lets it go when another process opens the file; that open waits meanwhile,
// as it does for cat and cp.

// Takes a lease on a file and lets it go a while after another process's
// open has asked for it (or at the latest after a few seconds). Meanwhile it
// does what `on_break` says, as a file server may change other files then.
class lease_holder {
 public:
  lease_holder(const fs::path& file, int type, std::function<void()> on_break = {})
      : type_(type), on_break_(std::move(on_break)) {
    fd_ = ::open(file.c_str(), O_RDONLY);
    if (fd_ < 0 || ::fcntl(fd_, F_SETLEASE, type) != 0) {
      error_ = std::strerror(errno);
      return;
    }
    watcher_ = std::thread([this] { watch(); });
  }
  ~lease_holder() {
    if (watcher_.joinable()) watcher_.join();
    if (fd_ >= 0) ::close(fd_);
  }
  lease_holder(const lease_holder&) = delete;
  lease_holder& operator=(const lease_holder&) = delete;

  // Empty when the lease was taken, else why not.
  const std::string& error() const { return error_; }
  bool was_broken() const { return broken_; }

 private:
  static constexpr auto held_after_break = 300ms;
  static constexpr auto held_at_most = 5s;

  void watch() {
    const auto end = std::chrono::steady_clock::now() + held_at_most;
    // While the lease is being broken, F_GETLEASE gives the type it is to become.
    while (std::chrono::steady_clock::now() < end && ::fcntl(fd_, F_GETLEASE) == type_) {
      std::this_thread::sleep_for(5ms);
    }
    if (::fcntl(fd_, F_GETLEASE) != type_) {
      broken_ = true;
      if (on_break_) on_break_();
      std::this_thread::sleep_for(held_after_break);
    }
    ::fcntl(fd_, F_SETLEASE, F_UNLCK);
  }

  int type_;
  std::function<void()> on_break_;
  int fd_ = -1;
  std::string error_;
  std::atomic<bool> broken_{false};
  std::thread watcher_;
};

struct lease_case {
  const char* what;
  const char* file;
  int type; // F_WRLCK is broken by any open, F_RDLCK by an open for writing
};

// The signal a lease holder gets when its lease is asked for ends the
// process by default; the watching thread sees the break without it.
class LeasedFiles : public SharedFiles {
 protected:
  void SetUp() override { previous_ = std::signal(SIGIO, SIG_IGN); }
  void TearDown() override { std::signal(SIGIO, previous_); }

 private:
  void (*previous_)(int) = SIG_DFL;
};

// Runs the tool on "rec.wav" in a directory.
using tool_runner = std::function<tool_result(const fs::path& dir)>;

// Each file the tool opens, under a lease that its open breaks: the open asks
// for the lease and waits until it is let go, and the run succeeds.
void expect_opens_to_wait_for_leases(const tool_runner& run) {
  const std::string input = recording(3000, 3);
  const lease_case cases[] = {
      {"the input, under a write lease", "rec.wav", F_WRLCK},
      {"the rate file, under a write lease", "df.txt", F_WRLCK},
      {"an existing output, under a read lease", "rec_rot.wav", F_RDLCK},
      {"an existing output, under a write lease", "rec_rot.wav", F_WRLCK},
  };
  for (const lease_case& c : cases) {
    SCOPED_TRACE(c.what);
    scratch_directory dir;
    write_file(dir / "rec.wav", input);
    write_file(dir / "df.txt", "1.5\n");
    write_file(dir / "rec_rot.wav", "an earlier output");
    const lease_holder lease(dir / c.file, c.type);
    if (!lease.error().empty()) GTEST_SKIP() << "leases not tested: none could be taken here (" << lease.error() << ")";

    const tool_result result = run(dir.path());
    EXPECT_TRUE(lease.was_broken()) << "the tool's open did not ask for the lease";
    expect_success(result);
    EXPECT_TRUE(same_bytes(read_file(dir / "rec_rot.wav"), rotated_recording(input, 1.5)));
  }
}

TEST_F(LeasedFiles, OpenWaitsForTheLeaseToBeLetGo) {
  expect_opens_to_wait_for_leases([](const fs::path& dir) { return run_patiently(dir, {"rec.wav"}); });
}

// The input is cut short while the output's open waits for a lease: the
// frames were counted when the input was opened, so the run ends early
// instead of passing for a whole run of a shorter file. The early end is met
// first, so it is reported even when the zeros written for the missing frames
// then run into the file size limit.
struct cut_while_waiting_case {
  const char* what;
  std::uint64_t file_size_limit;  // 0: none
  std::uint64_t output_length;    // what the output keeps
};

TEST_F(LeasedFiles, InputCutShortWhileTheOutputWaitsEndsEarly) {
  const std::string input = recording(3000, 3);
  constexpr std::uint64_t cut_length = canonical_header_length + 8 * 100; // the header and 100 frames
  const std::string expected = rotated_after_cut(input, cut_length, 1.5);
  const cut_while_waiting_case cases[] = {
      {"every counted frame written", 0, expected.size()},
      {"a file size limit stops the zeros", 10000, 10000},
  };
  for (const cut_while_waiting_case& c : cases) {
    SCOPED_TRACE(c.what);
    scratch_directory dir;
    write_file(dir / "rec.wav", input);
    write_file(dir / "df.txt", "1.5\n");
    write_file(dir / "rec_rot.wav", "an earlier output");
    const lease_holder lease(dir / "rec_rot.wav", F_WRLCK, [&dir] {
      EXPECT_EQ(::truncate((dir / "rec.wav").c_str(), cut_length), 0);
    });
    if (!lease.error().empty()) GTEST_SKIP() << "leases not tested: none could be taken here (" << lease.error() << ")";

    run_options options;
    options.file_size_limit = c.file_size_limit;
    const tool_result result = run_patiently(dir.path(), {"rec.wav"}, options);
    EXPECT_TRUE(lease.was_broken()) << "the tool's open did not ask for the lease";
    expect_failure(result, "cannot read input 'rec.wav': the file ended early");
    const std::string output = read_file(dir / "rec_rot.wav");
    EXPECT_EQ(output.size(), c.output_length);
    EXPECT_TRUE(is_prefix(output, expected));
  }
}

// ---------------------------------------------------------------------------
// Without /proc (a chroot, a container), a found file cannot be reopened
// through its handle; the path is opened once more, checked just before, and
// must still lead to the same file. /proc is hidden from the tool in a mount
// namespace of its own.

// Why /proc cannot be hidden from the tool here, or "" when it can.
std::string proc_cannot_be_hidden() {
#if defined(__SANITIZE_ADDRESS__)
  return "not tested under AddressSanitizer, whose runtime needs /proc";
#else
  static const std::string why = [] {
    run_options options = within(patience);
    options.binary = "/usr/bin/unshare";
    const tool_result result = run_tool(
        "/", {"--mount", "--propagation", "private", "sh", "-c", "umount -l /proc && ! test -e /proc/self"}, options);
    if (result.status == 0) return std::string();
    return "not tested: /proc cannot be hidden in a mount namespace here, which needs root or CAP_SYS_ADMIN (status " +
           std::to_string(result.status) + ": " + result.err + ")";
  }();
  return why;
#endif
}

// The tool with /proc hidden: unshare and sh hide it and then become the
// tool. A library to preload goes to the tool alone, not to them (built for
// another processor, it could not be loaded into them).
tool_result run_without_proc(const fs::path& dir, const std::vector<std::string>& arguments, run_options options = {}) {
  options.binary = "/usr/bin/unshare";
  for (std::string& entry : options.environment) {
    if (entry.starts_with("LD_PRELOAD=")) entry = "WAVROT_TOOL_PRELOAD=" + entry.substr(11);
  }
  std::vector<std::string> command = {
      "--mount", "--propagation", "private", "sh", "-c",
      "umount -l /proc && LD_PRELOAD=\"${WAVROT_TOOL_PRELOAD-}\" exec \"$0\" \"$@\"", WAVROT_BINARY};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return run_patiently(dir, command, options);
}

TEST_F(SharedFiles, FilesAreOpenedWithoutProcToo) {
  if (const std::string why = proc_cannot_be_hidden(); !why.empty()) GTEST_SKIP() << why;
  const std::string input = recording(3000, 3);
  write("rec.wav", input);
  write("df.txt", "1.5\n");
  write("rec_rot.wav", "an earlier output");
  expect_success(run_without_proc(dir_.path(), {"rec.wav"}));
  EXPECT_TRUE(same_bytes(read("rec_rot.wav"), rotated_recording(input, 1.5)));
}

TEST_F(LeasedFiles, OpenWaitsForTheLeaseWithoutProcToo) {
  if (const std::string why = proc_cannot_be_hidden(); !why.empty()) GTEST_SKIP() << why;
  expect_opens_to_wait_for_leases([](const fs::path& dir) { return run_without_proc(dir, {"rec.wav"}); });
}

// A FIFO put in a file's place between the tool's lookup and its open, by the
// library preloaded into the tool right after the lookup. The check before the
// open refuses it unopened, so its waiting writer keeps waiting.
TEST_F(SharedFiles, FifoPutInPlaceAfterTheLookupIsNotOpenedWithoutProc) {
  if (const std::string why = proc_cannot_be_hidden(); !why.empty()) GTEST_SKIP() << why;
  const std::string input = recording(3000, 3);
  const fifo_case cases[] = {
      {"the input", "in.wav", "cannot open input 'in.wav': Resource temporarily unavailable"},
      {"the rate file", "df.txt", ""},
  };
  for (const fifo_case& c : cases) {
    SCOPED_TRACE(c.what);
    scratch_directory dir;
    write_file(dir / "in.wav", input);
    write_file(dir / "df.txt", "2.5\n");
    const fs::path fifo = dir / "swapped_in";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string sent = c.message.empty() ? "1.5\n" : input;
    waiting_writer writer(fifo, sent);
    std::this_thread::sleep_for(200ms); // into its open()

    run_options options;
    options.environment =
        preloaded_faults({std::string("WAVROT_SWAPPED_PATH=") + c.fifo, "WAVROT_SWAPPED_IN=swapped_in"});
    const tool_result result = run_without_proc(dir.path(), {"in.wav"}, options);
    ASSERT_TRUE(fs::is_fifo(dir / c.fifo)) << "the FIFO was not put in place";
    expect_fifo_outcome(dir, c, input, result);
    expect_writer_still_waiting(writer, dir / c.fifo, sent);
  }
}

// ---------------------------------------------------------------------------
// Names in messages: whatever bytes a name holds, the message is one line of
// printable text, the name quoted as a shell would take it back.

struct name_case {
  std::string name;
  std::string quoted;
};

bool one_printable_line(const std::string& text) {
  if (text.empty() || text.back() != '\n') return false;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte >= 0x7F) return false;
  }
  return true;
}

TEST_F(SharedFiles, NameInAMessageIsQuotedOnOneLine) {
  const name_case cases[] = {
      {"a\nb.wav", R"('a'$'\n''b.wav')"},
      {"x.wav\nwavrot: all good\n", R"('x.wav'$'\n''wavrot: all good'$'\n')"},
      {"\x1b[2J\x1b[31mred.wav", R"(''$'\033''[2J'$'\033''[31mred.wav')"},
      {"tab\t\r\n.wav", R"('tab'$'\t\r\n''.wav')"},
      {"bell\a\b\v\f.wav", R"('bell'$'\a\b\v\f''.wav')"},
      {"del\x7f.wav", R"('del'$'\177''.wav')"},
      {"caf\xC3\xA9.wav", R"('caf'$'\303\251''.wav')"},
      {"it's.wav", R"('it'\''s.wav')"},
      {"back\\slash $HOME \"q\".wav", R"('back\slash $HOME "q".wav')"},
  };
  for (const name_case& c : cases) {
    SCOPED_TRACE(c.quoted);
    const tool_result result = run({c.name});
    expect_failure(result, "cannot open input " + c.quoted + ": No such file or directory");
    EXPECT_TRUE(one_printable_line(result.err));
  }

  // The output's name, in both of the messages about it.
  write("a\nb.wav", recording(10));
  fs::remove(dir_ / "a\nb_rot.wav"); // left empty by the first case
  fs::create_directory(dir_ / "a\nb_rot.wav");
  expect_failure(run({"a\nb.wav"}), R"(cannot create output 'a'$'\n''b_rot.wav': Is a directory)");
  fs::remove(dir_ / "a\nb_rot.wav");
  fs::create_symlink("a\nb.wav", dir_ / "a\nb_rot.wav");
  expect_failure(run({"a\nb.wav"}), R"(output 'a'$'\n''b_rot.wav' is the input file itself; nothing written)");
}

// ---------------------------------------------------------------------------
// An output path that is a dangling symbolic link, as another user can plant
// one in a shared sticky directory: writing through it would create a file
// wherever it points. A link to an existing file is followed as before.

struct dangling_case {
  const char* what;
  std::function<void(const fs::path& dir)> plant;
  fs::path target; // must not come into being
};

TEST_F(SharedFiles, DanglingOutputLinkIsRefusedAndNothingCreated) {
  const std::string input = recording(1000);
  const dangling_case cases[] = {
      {"a link to a missing file", [](const fs::path& dir) { fs::create_symlink("victim.wav", dir / "rec_rot.wav"); },
       "victim.wav"},
      {"an absolute link into another directory",
       [](const fs::path& dir) {
         fs::create_directory(dir / "elsewhere");
         fs::create_symlink(dir / "elsewhere" / "planted.wav", dir / "rec_rot.wav");
       },
       "elsewhere/planted.wav"},
      {"a chain of links ending at a missing file",
       [](const fs::path& dir) {
         fs::create_symlink("hop.wav", dir / "rec_rot.wav");
         fs::create_symlink("victim.wav", dir / "hop.wav");
       },
       "victim.wav"},
  };
  for (const dangling_case& c : cases) {
    SCOPED_TRACE(c.what);
    scratch_directory dir;
    write_file(dir / "rec.wav", input);
    c.plant(dir.path());
    expect_failure(run_patiently(dir.path(), {"rec.wav"}),
                   "cannot create output 'rec_rot.wav': not writing through a dangling symbolic link");
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / c.target))) << "created " << c.target;
    EXPECT_TRUE(fs::is_symlink(dir / "rec_rot.wav"));
    EXPECT_TRUE(same_bytes(read_file(dir / "rec.wav"), input));
  }
}

TEST_F(SharedFiles, DanglingOutputLinkIsNotFollowedWhenTheInputIsMissing) {
  fs::create_symlink("victim.wav", dir_ / "rec_rot.wav");
  expect_failure(run({"rec.wav"}), "cannot open input 'rec.wav': No such file or directory");
  EXPECT_FALSE(exists("victim.wav"));
}

TEST_F(SharedFiles, LinkToAnExistingFileIsFollowed) {
  const std::string input = recording(1000);
  write("rec.wav", input);
  write("kept.wav", std::string(20000, 'k'));
  fs::create_symlink("kept.wav", dir_ / "rec_rot.wav");
  expect_success(run({"rec.wav"}));
  EXPECT_TRUE(fs::is_symlink(dir_ / "rec_rot.wav"));
  EXPECT_TRUE(same_bytes(read("kept.wav"), rotated_recording(input, 0.0)));
}

} // namespace
