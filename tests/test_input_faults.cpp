// Inputs the tool cannot open, size or read: missing ones, what is not a
// regular file, reads that fail from the start or part way and size queries
// that fail, through a library preloaded into the built tool; which failure
// is reported when a run meets several; and an input that changes during the
// run, run in this process through the frame loop's hook. Each case checks
// the exit status, the one line on standard error, that nothing blocks, and
// that the output holds only bytes the tool is sure of.
#include "preloaded_faults.hpp"
#include "run_sequence.hpp"
#include "run_tool.hpp"
#include "rotation/kernel_choice.hpp"
#include "sample_path.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace wavrot_test;

using Faults = tool_test;

constexpr std::uint64_t header = canonical_header_length;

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
    expect_failure(run_patiently(dir.path(), {"in.wav"}), c.message);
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
  const std::string expected = rotated_recording(long_recording(), 0.7);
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
// A read error part way through: the tool stops there, and the output holds
// only bytes it is sure of, the header and the whole frames read before the
// error.

struct read_error_case {
  const char* what;
  std::uint64_t bad_byte;        // the first byte that cannot be read
  std::uint64_t output_length;   // what the output keeps
};

TEST_F(Faults, ReadErrorEndsTheOutputAfterTheLastWholeFrameRead) {
  constexpr std::uint64_t block = wavrot::frame_bytes * wavrot::block_frames;
  const read_error_case cases[] = {
      {"inside the header's search window", 100, 0},
      {"at the start of the second block", header + block, header + block},
      {"inside a frame of the third block", header + 2 * block + 8 * 100 + 5, header + 2 * block + 8 * 100},
  };
  write("df.txt", "0.7");
  const std::string expected = rotated_recording(long_recording(), 0.7);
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

// A read error while the header is read, whichever of the file's reads the
// disk goes bad at: the header is written whole or not at all, so the output
// is always the header and whole frames, or nothing.
struct header_read_error_case {
  const char* what;
  std::string input;
  std::size_t header_length;
  std::uint64_t bad_byte;
  int first_failing_read;
};

// A recording whose "data" tag sits at byte 250, so that its header runs
// past the 256-byte window to byte 258.
std::string recording_with_late_tag() {
  return std::string(250, 'x') + "data" + std::string("\x10\x27\0\0", 4) + recording(2000).substr(header);
}

TEST_F(Faults, ReadErrorWhileTheHeaderIsReadWritesNoPartOfIt) {
  const header_read_error_case cases[] = {
      {"in the header, from the first read", recording(2000), header, 20, 1},
      {"in the header, from the second read", recording(2000), header, 20, 2},
      {"past the window, in a header that runs past it", recording_with_late_tag(), 258, 256, 1},
      {"past the window, from the second read", recording_with_late_tag(), 258, 256, 2},
  };
  write("df.txt", "0.7");
  for (const header_read_error_case& c : cases) {
    SCOPED_TRACE(c.what);
    write("rec.wav", c.input);
    const std::string expected = rotated(c.input, c.header_length, 0.7);
    run_options options;
    options.environment = preloaded_faults({"WAVROT_FAILING_READS=" + file_identity(dir_ / "rec.wav") + ":" +
                                            std::to_string(c.bad_byte) + ":" + std::to_string(c.first_failing_read)});
    expect_failure(run({"rec.wav"}, options), "cannot read input 'rec.wav': Input/output error");
    const std::string output = read("rec_rot.wav");
    EXPECT_TRUE(is_prefix(output, expected));
    if (!output.empty()) {
      EXPECT_GE(output.size(), c.header_length);
      EXPECT_EQ((output.size() - c.header_length) % wavrot::frame_bytes, 0u) << output.size() << " bytes";
    }
  }
}

// ---------------------------------------------------------------------------
// The input found shorter than when it was opened, by the reads of its
// header: the run fails with "the file ended early", and the header is
// written only when all of it came and where it ends is sure. A file that
// its reads find whole is rotated as it is.

struct header_cut_case {
  const char* what;
  std::string input;
  std::string ending;   // "OFFSET:FIRST:LAST" of the reads that find the file ending early
  bool fails;
  std::string output;
};

TEST_F(Faults, InputCutWhileTheHeaderIsRead) {
  const std::string frames4 = recording(4), frames100 = recording(100), header_alone = recording(0);
  const header_cut_case cases[] = {
      {"cut in the header, before the tag", frames100, "20:1:0", true, ""},
      {"cut in the header, after the tag", frames100, "40:1:0", true, ""},
      // The frames are counted from the length at open; the header is sure.
      {"cut after the header", frames100, "60:1:0", true, rotated_after_cut(frames100, 60, 0.7)},
      {"seen cut by the first reads only, then whole", frames4, "30:1:2", true, ""},
      {"a header alone, cut after it was read", header_alone, "20:2:0", false, header_alone},
  };
  write("df.txt", "0.7");
  for (const header_cut_case& c : cases) {
    SCOPED_TRACE(c.what);
    write("rec.wav", c.input);
    write("rec_rot.wav", "an earlier output");
    run_options options;
    options.environment = preloaded_faults({"WAVROT_ENDING_READS=" + file_identity(dir_ / "rec.wav") + ":" + c.ending});
    const tool_result result = run({"rec.wav"}, options);
    if (c.fails) {
      expect_failure(result, "cannot read input 'rec.wav': the file ended early");
    } else {
      expect_success(result);
    }
    EXPECT_TRUE(same_bytes(read("rec_rot.wav"), c.output));
    EXPECT_TRUE(same_bytes(read("rec.wav"), c.input));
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
      {"a read error, then a failed close", header + block, 0, true, "cannot read input 'rec.wav': Input/output error",
       header + block},
      // The header's write fails; the frame loop's first read then meets the error.
      {"a failed write, then a read error", 1000, 20, false, "cannot write output 'rec_rot.wav': File too large", 20},
  };
  write("df.txt", "0.7");
  write("rec.wav", long_recording());
  const std::string expected = rotated_recording(long_recording(), 0.7);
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

// ---------------------------------------------------------------------------
// The input changes under a running tool. The frame loop calls a hook once it
// has fixed the frame count, so the run happens in this process.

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
  const std::uint64_t frames_end = header + 8 * frames;
  const change_case cases[] = {
      {"cut inside a sample", header + 8 * 1000 + 5},
      {"cut after a whole block", header + 8 * wavrot::block_frames},
      {"cut inside the last frame", frames_end - 4},
      {"cut to the header", header},
      {"cut to nothing", 0},
      {"cut to the remainder", frames_end},
      {"grown", original.size() + 10000},
  };
  write("df.txt", "0.7");
  const fs::path input = dir_ / "rec.wav";
  for (const change_case& c : cases) {
    SCOPED_TRACE(c.what);
    write("rec.wav", original);
    const auto resize_input = [&input, &c] {
      ASSERT_EQ(::truncate(input.c_str(), static_cast<off_t>(c.length)), 0);
    };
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
