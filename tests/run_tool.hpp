#pragma once
// Runs the built tool as a separate process in a chosen working directory.
#include "test_support.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace wavrot_test {

struct tool_result {
  int status = -1;         // exit status, or -1 when it did not exit normally
  std::string out;         // what it wrote to standard output
  std::string err;         // what it wrote to standard error
  bool timed_out = false;  // it was still running at the time limit and was killed
};

struct run_options {
  // 0: wait as long as it takes. Past the limit the tool is killed, so that a
  // test of something that must not block fails instead of hanging.
  std::chrono::milliseconds time_limit{0};
  // Run under this user and group id instead of the caller's (needs root).
  int user_id = -1;
  int group_id = -1;
  // The program to run; empty: the tool as built.
  std::string binary;
  // "NAME=value" entries set in the environment the tool inherits.
  std::vector<std::string> environment;
  // A limit on the tool's address space in bytes, as `ulimit -v` sets; 0: none.
  std::uint64_t address_space_limit = 0;
  // A limit on the size of the files it writes in bytes, as `ulimit -f` sets; 0: none.
  std::uint64_t file_size_limit = 0;
  // A descriptor to be its standard output instead of the pipe read into `out`.
  int standard_output = -1;
};

// Options with just a time limit.
inline run_options within(std::chrono::milliseconds time_limit) {
  run_options options;
  options.time_limit = time_limit;
  return options;
}

tool_result run_tool(const std::filesystem::path& working_directory, const std::vector<std::string>& arguments,
                     const run_options& options = {});

// Far more than any run in the tests needs: a tool still running then is stuck.
inline constexpr std::chrono::seconds patience{30};

// run_tool with `patience` for its time limit: a tool still running then is
// killed, and the test fails.
tool_result run_patiently(const std::filesystem::path& working_directory, const std::vector<std::string>& arguments,
                          run_options options = {});

// A test that runs the tool, patiently, in a scratch directory of its own.
class tool_test : public scratch_test {
 protected:
  tool_result run(const std::vector<std::string>& arguments, const run_options& options = {}) const {
    return run_patiently(dir_.path(), arguments, options);
  }
};

// The tool printed nothing and ended with status 0.
void expect_success(const tool_result& result);
// The tool ended with status 1 after the one line "wavrot: MESSAGE".
void expect_failure(const tool_result& result, const std::string& message);

} // namespace wavrot_test
