#include "run_tool.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <string_view>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace wavrot_test {
namespace {

using clock_type = std::chrono::steady_clock;

// Reads both pipes to their end. With a deadline, the child is killed once it
// has passed, and the pipes then end with it.
bool drain(int out_fd, int err_fd, std::string& out, std::string& err, pid_t child, bool limited,
           clock_type::time_point deadline) {
  pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* sinks[2] = {&out, &err};
  bool killed = false;
  int open_count = 2;
  while (open_count > 0) {
    int wait_ms = -1;
    if (limited && !killed) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_type::now());
      if (left.count() <= 0) {
        ::kill(child, SIGKILL);
        killed = true;
      } else {
        wait_ms = static_cast<int>(left.count()) + 1;
      }
    }
    const int ready = ::poll(fds, 2, wait_ms);
    if (ready < 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(got));
      } else {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
  return killed;
}

// Waits for the child's end, killing it at the deadline if there is one.
int wait_for(pid_t child, bool limited, clock_type::time_point deadline, bool& killed) {
  int status = 0;
  while (limited && !killed && ::waitpid(child, &status, WNOHANG) == 0) {
    if (clock_type::now() >= deadline) {
      ::kill(child, SIGKILL);
      killed = true;
    } else {
      ::usleep(10000);
    }
  }
  if (!limited || killed) ::waitpid(child, &status, 0);
  return status;
}

// Whether one of the entries sets the variable of `inherited` ("NAME=...").
bool replaced(std::string_view inherited, const std::vector<std::string>& entries) {
  const std::string_view name = inherited.substr(0, inherited.find('='));
  for (const auto& entry : entries) {
    if (std::string_view(entry).substr(0, entry.find('=')) == name) return true;
  }
  return false;
}

} // namespace

tool_result run_tool(const std::filesystem::path& working_directory, const std::vector<std::string>& arguments,
                     const run_options& options) {
  // Closed on exec, so that the child keeps only its standard descriptors of
  // them: a server it starts must not keep the pipes from ending.
  int out_pipe[2], err_pipe[2];
  if (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0) return {};
  // Everything the child needs is made before the fork: a test may run threads.
  const char* binary = options.binary.empty() ? WAVROT_BINARY : options.binary.c_str();
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(binary));
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!replaced(*entry, options.environment)) envp.push_back(*entry);
  }
  for (const auto& entry : options.environment) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    const int null_fd = ::open("/dev/null", O_RDONLY);
    ::dup2(null_fd, 0);
    ::dup2(options.standard_output >= 0 ? options.standard_output : out_pipe[1], 1);
    ::dup2(err_pipe[1], 2);
    // The signals of failed writes at their defaults, as a shell starts a
    // program, whatever this test process does with them.
    ::signal(SIGPIPE, SIG_DFL);
    ::signal(SIGXFSZ, SIG_DFL);
    if (options.group_id >= 0 && (::setgroups(0, nullptr) != 0 || ::setgid(static_cast<gid_t>(options.group_id)) != 0)) {
      ::_exit(125);
    }
    if (options.user_id >= 0 && ::setuid(static_cast<uid_t>(options.user_id)) != 0) ::_exit(125);
    if (::chdir(working_directory.c_str()) != 0) ::_exit(126);
    if (options.address_space_limit > 0) {
      const rlimit limit{options.address_space_limit, options.address_space_limit};
      if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(125);
    }
    if (options.file_size_limit > 0) {
      const rlimit limit{options.file_size_limit, options.file_size_limit};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(125);
    }
    ::execve(binary, argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  tool_result result;
  const bool limited = options.time_limit.count() > 0;
  const auto deadline = clock_type::now() + options.time_limit;
  result.timed_out = drain(out_pipe[0], err_pipe[0], result.out, result.err, child, limited, deadline);
  const int status = wait_for(child, limited, deadline, result.timed_out);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

tool_result run_patiently(const std::filesystem::path& working_directory, const std::vector<std::string>& arguments,
                          run_options options) {
  options.time_limit = patience;
  tool_result result = run_tool(working_directory, arguments, options);
  EXPECT_FALSE(result.timed_out) << "the tool was still running after " << patience.count() << " s";
  return result;
}

void expect_success(const tool_result& result) {
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
}

void expect_failure(const tool_result& result, const std::string& message) {
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "wavrot: " + message + "\n");
}

} // namespace wavrot_test
