// Writes that the system answers with a signal which, by default, ends the
// process without a word: past the file size limit (SIGXFSZ) and into a pipe
// whose reader has gone (SIGPIPE). The built tool reports them like any failed
// write, with status 1 and one line, and what it did write is exact.
#include "run_tool.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace wavrot_test;

class WriteSignals : public tool_test {
 protected:
  void SetUp() override {
    write("rec.wav", long_recording());
    write("df.txt", "0.7");
  }
};

TEST_F(WriteSignals, FileSizeLimitIsReportedLikeAFullDisk) {
  constexpr std::uint64_t limit = 100 * 1024; // ulimit -f 100
  run_options options;
  options.file_size_limit = limit;
  expect_failure(run({"rec.wav"}, options), "cannot write output 'rec_rot.wav': File too large");
  const std::string output = read("rec_rot.wav");
  EXPECT_EQ(output.size(), limit);
  EXPECT_TRUE(is_prefix(output, rotated_recording(long_recording(), 0.7)));
  EXPECT_TRUE(same_bytes(read("rec.wav"), long_recording()));
}

// Reads from a pipe in a thread of its own until `wanted` bytes have come, then
// closes its end and so leaves the pipe without a reader, as `head -c` does.
class leaving_reader {
 public:
  leaving_reader(int fd, std::size_t wanted) : thread_([this, fd, wanted] { read_then_leave(fd, wanted); }) {}
  ~leaving_reader() { join(); }
  leaving_reader(const leaving_reader&) = delete;
  leaving_reader& operator=(const leaving_reader&) = delete;

  // What it read, once it has left.
  const std::string& bytes() {
    join();
    return bytes_;
  }

 private:
  void join() {
    if (thread_.joinable()) thread_.join();
  }
  void read_then_leave(int fd, std::size_t wanted) {
    const auto end = std::chrono::steady_clock::now() + patience;
    while (bytes_.size() < wanted && std::chrono::steady_clock::now() < end) {
      pollfd ready{fd, POLLIN, 0};
      ::poll(&ready, 1, 50);
      char buffer[512];
      const ssize_t got = ::read(fd, buffer, sizeof buffer);
      if (got > 0) bytes_.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
  }

  std::string bytes_;
  std::thread thread_;
};

struct leaving_reader_case {
  const char* what;
  // Makes the output lead into a pipe; returns the pipe's reading end, not
  // blocking and kept from the tool.
  std::function<int(const fs::path& dir, run_options& options)> set_up;
};

TEST_F(WriteSignals, ReaderThatLeavesThePipeIsReportedLikeAFailedWrite) {
  const leaving_reader_case cases[] = {
      {"a FIFO",
       [](const fs::path& dir, run_options&) {
         EXPECT_EQ(::mkfifo((dir / "rec_rot.wav").c_str(), 0600), 0);
         return ::open((dir / "rec_rot.wav").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
       }},
      {"a link to standard output, which is a pipe",
       [](const fs::path& dir, run_options& options) {
         fs::create_symlink("/dev/stdout", dir / "rec_rot.wav");
         int ends[2];
         if (::pipe2(ends, O_CLOEXEC) != 0) return -1;
         ::fcntl(ends[0], F_SETFL, O_NONBLOCK);
         options.standard_output = ends[1];
         return ends[0];
       }},
  };
  const std::string expected = rotated_recording(long_recording(), 0.7);
  for (const leaving_reader_case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(dir_ / "rec_rot.wav");
    run_options options;
    const int reading_end = c.set_up(dir_.path(), options);
    ASSERT_GE(reading_end, 0);
    leaving_reader reader(reading_end, 1000);
    const tool_result result = run({"rec.wav"}, options);
    if (options.standard_output >= 0) ::close(options.standard_output);
    expect_failure(result, "cannot write output 'rec_rot.wav': Broken pipe");
    EXPECT_GE(reader.bytes().size(), 1000u);
    EXPECT_TRUE(is_prefix(reader.bytes(), expected));
    EXPECT_TRUE(same_bytes(read("rec.wav"), long_recording()));
  }
}

} // namespace
