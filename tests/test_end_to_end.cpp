// The built tool run as a process in a scratch directory: the working
// directory matters for "df.txt" and for relative output paths.
#include "run_tool.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace wavrot_test;

using EndToEnd = tool_test;

// Compares the output byte for byte with rotated_recording at the rate 2.5 read from df.txt,
// checks that it is three bytes shorter than the input, and checks that the input file is
// unchanged.
TEST_F(EndToEnd, RotatesRecordingExactlyAndSilently) {
  const std::string input = recording(5000, 3);
  write("rec.wav", input);
  write("df.txt", "2.5\n");
  expect_success(run({"rec.wav"}));
  const std::string output = read("rec_rot.wav");
  EXPECT_EQ(output.size(), input.size() - 3);
  EXPECT_TRUE(same_bytes(output, rotated_recording(input, 2.5)));
  EXPECT_TRUE(same_bytes(read("rec.wav"), input));
}

// With no df.txt in the scratch directory, the output must equal a rotation at rate 0.
TEST_F(EndToEnd, MissingRateFileMeansRateZero) {
  const std::string input = recording(100);
  write("rec.wav", input);
  expect_success(run({"rec.wav"}));
  EXPECT_TRUE(same_bytes(read("rec_rot.wav"), rotated_recording(input, 0.0)));
}

// The arguments are joined with single spaces, so the empty one in {"a", "", "b"} leaves two
// spaces, and "-h" is taken as a path, not an option. The output name drops the last four
// characters of that path, or all of them when it is shorter, and appends "_rot.wav": "take.flac"
// gives "take._rot.wav" and "a  b" gives "_rot.wav".
TEST_F(EndToEnd, ArgumentsJoinIntoOnePath) {
  struct join_case {
    std::vector<std::string> arguments;
    std::string input, output;
  };
  const join_case cases[] = {
      {{"my", "song.wav"}, "my song.wav", "my song_rot.wav"},
      {{"a", "", "b"}, "a  b", "_rot.wav"},
      {{"-h"}, "-h", "_rot.wav"},
      {{"take.flac"}, "take.flac", "take._rot.wav"},
  };
  for (const auto& c : cases) {
    const std::string input = recording(3);
    write(c.input, input);
    write("df.txt", "1");
    expect_success(run(c.arguments));
    EXPECT_TRUE(same_bytes(read(c.output), rotated_recording(input, 1.0))) << c.input;
    // Removed so that a later case whose output is also "_rot.wav" cannot pass on a file an
    // earlier case left.
    fs::remove(dir_ / c.output);
  }
}

// Dropping four characters from "dir/ab" leaves "di", so the output is "di_rot.wav" in the working
// directory, not inside dir.
TEST_F(EndToEnd, OutputOfSubdirectoryInputLandsInWorkingDirectory) {
  fs::create_directories(dir_ / "dir");
  write("dir/ab", recording(2));
  expect_success(run({"dir/ab"}));
  EXPECT_TRUE(exists("di_rot.wav"));
}

// With no arguments the path is empty and the output name is just "_rot.wav"; that file is
// truncated even though the input cannot be opened.
TEST_F(EndToEnd, NoArgumentsLeavesEmptyOutputAndFails) {
  write("_rot.wav", "old content");
  expect_failure(run({}), "cannot open input '': No such file or directory");
  EXPECT_EQ(read("_rot.wav"), "");
}

TEST_F(EndToEnd, MissingInputLeavesEmptyOutput) {
  expect_failure(run({"song.wav"}), "cannot open input 'song.wav': No such file or directory");
  EXPECT_TRUE(exists("song_rot.wav"));
  EXPECT_EQ(read("song_rot.wav"), "");
  EXPECT_FALSE(exists("song.wav"));
}

// A directory is refused by its type rather than by an open error, and the output is still left
// empty.
TEST_F(EndToEnd, InputThatIsNotARegularFileIsNotOpened) {
  fs::create_directories(dir_ / "folder.wav");
  expect_failure(run({"folder.wav"}), "cannot open input 'folder.wav': not a regular file");
  EXPECT_EQ(read("folder_rot.wav"), "");

  // A pipe with no writer must not make the tool wait.
  ASSERT_EQ(::mkfifo((dir_ / "pipe.wav").c_str(), 0600), 0);
  const auto start = std::chrono::steady_clock::now();
  expect_failure(run({"pipe.wav"}), "cannot open input 'pipe.wav': not a regular file");
  // Ten seconds is only a generous ceiling for a run that must not block on the FIFO.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST_F(EndToEnd, ExistingOutputIsTruncatedAndRewritten) {
  const std::string input = recording(4);
  write("rec.wav", input);
  // Ten thousand bytes is longer than a four-frame output, so an exact match shows the old tail
  // was cut off.
  write("rec_rot.wav", std::string(10000, 'o'));
  expect_success(run({"rec.wav"}));
  EXPECT_TRUE(same_bytes(read("rec_rot.wav"), rotated_recording(input, 0.0)));
}

TEST_F(EndToEnd, OutputThatCannotBeCreated) {
  write("rec.wav", recording(4));
  // A missing directory takes the input with it; the first failure is named.
  expect_failure(run({"nodir/rec.wav"}), "cannot open input 'nodir/rec.wav': No such file or directory");
  EXPECT_FALSE(exists("nodir"));

  fs::create_directories(dir_ / "rec_rot.wav");
  expect_failure(run({"rec.wav"}), "cannot create output 'rec_rot.wav': Is a directory");
}

TEST_F(EndToEnd, NeverOverwritesItsOwnInput) {
  const std::string input = recording(50);
  write("rec.wav", input);
  // The output name reaching the input through a symbolic link, and then through a hard link, must
  // both be caught before anything is written.
  fs::create_symlink("rec.wav", dir_ / "rec_rot.wav");
  expect_failure(run({"rec.wav"}), "output 'rec_rot.wav' is the input file itself; nothing written");
  EXPECT_TRUE(same_bytes(read("rec.wav"), input));

  fs::remove(dir_ / "rec_rot.wav");
  fs::create_hard_link(dir_ / "rec.wav", dir_ / "rec_rot.wav");
  expect_failure(run({"rec.wav"}), "output 'rec_rot.wav' is the input file itself; nothing written");
  EXPECT_TRUE(same_bytes(read("rec.wav"), input));
}

// Writes to /dev/full fail with ENOSPC, so pointing the output there makes writing the frames fail
// rather than creating the file.
TEST_F(EndToEnd, FailedWriteIsReported) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this machine";
  write("rec.wav", recording(1000));
  fs::create_symlink("/dev/full", dir_ / "rec_rot.wav");
  expect_failure(run({"rec.wav"}), "cannot write output 'rec_rot.wav': No space left on device");
}

TEST_F(EndToEnd, RateFileItselfAsInput) {
  // "df.txt" is read for the rate first, then processed as the input.
  const std::string content = "0.5," + std::string(200, ' ');
  write("df.txt", content);
  expect_success(run({"df.txt"}));
  const std::string output = read("df_rot.wav");
  // The first seven bytes come through as they are and the rest is cut to whole eight-byte frames:
  // 204 bytes of content give 7 + 8·24 = 199.
  EXPECT_EQ(output.size(), 7 + 8 * ((content.size() - 7) / 8));
  EXPECT_EQ(output.substr(0, 7), content.substr(0, 7));
}

// A file of the proc file system reports size 0 but has bytes to read: its
// header is copied, and there are no frames.
TEST_F(EndToEnd, PseudoFileOfSizeZeroGivesTheHeaderOnly) {
  fs::create_symlink("/proc/self/status", dir_ / "st.wav");
  expect_success(run({"st.wav"}));
  EXPECT_EQ(read("st_rot.wav"), "Name:\tw");
}

TEST_F(EndToEnd, ReadOnlyInputIsProcessed) {
  const std::string input = recording(8);
  write("rec.wav", input);
  // Only read permission is left, so the tool must open its input for reading only.
  fs::permissions(dir_ / "rec.wav", fs::perms::owner_read | fs::perms::group_read);
  expect_success(run({"rec.wav"}));
  EXPECT_TRUE(same_bytes(read("rec_rot.wav"), rotated_recording(input, 0.0)));
}

} // namespace
