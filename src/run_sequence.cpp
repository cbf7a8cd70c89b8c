#include "run_sequence.hpp"

#include "rate_file.hpp"
#include "rotation/kernel_choice.hpp"
#include "rotation/reference/reference_model.hpp"
#include "sound_file.hpp"

#include <cstdio>
#include <new>
#include <signal.h>
#include <unistd.h>
#include <vector>

namespace wavrot {

std::string join_arguments(std::span<const std::string_view> arguments) {
  std::string path;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) path += ' ';
    path += arguments[i];
  }
  return path;
}

std::string derive_output_path(std::string_view input_path) {
  const std::string_view prefix = input_path.size() > 4 ? input_path.substr(0, input_path.size() - 4) : "";
  return std::string(prefix) + "_rot.wav";
}

namespace {

// Memory runs out only for the few small allocations outside the frame loop
// (paths, the rate's item, messages). Throwing would need memory too, so the
// run ends here instead, like any failure, with whatever output it has written.
[[noreturn]] void report_out_of_memory() {
  static constexpr char message[] = "wavrot: out of memory\n";
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, message, sizeof message - 1);
  ::_exit(1);
}

// Puts the previous handler back when the run is over.
class out_of_memory_report {
 public:
  out_of_memory_report() : previous_(std::set_new_handler(report_out_of_memory)) {}
  ~out_of_memory_report() { std::set_new_handler(previous_); }
  out_of_memory_report(const out_of_memory_report&) = delete;
  out_of_memory_report& operator=(const out_of_memory_report&) = delete;

 private:
  std::new_handler previous_;
};

// Ignores a signal until the run is over. A write past the file size limit
// (SIGXFSZ) or into a pipe whose reader has gone (SIGPIPE) would otherwise end
// the process without a word; ignored, the write fails and is reported.
class signal_ignored {
 public:
  explicit signal_ignored(int signal) : signal_(signal) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    restore_ = ::sigaction(signal, &ignore, &previous_) == 0;
  }
  ~signal_ignored() {
    if (restore_) ::sigaction(signal_, &previous_, nullptr);
  }
  signal_ignored(const signal_ignored&) = delete;
  signal_ignored& operator=(const signal_ignored&) = delete;

 private:
  int signal_;
  struct sigaction previous_ {};
  bool restore_ = false;
};

} // namespace

int run(int argc, char** argv) {
  const out_of_memory_report report;
  const signal_ignored pipe_signal(SIGPIPE);
  const signal_ignored file_size_signal(SIGXFSZ);
  return run(argc, argv, frame_loop_settings{widest_kernel(), {}});
}

int run(int argc, char** argv, const frame_loop_settings& settings) {
  std::vector<std::string_view> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  const std::string input_path = join_arguments(arguments);
  const std::string output_path = derive_output_path(input_path);

  // "df.txt" is read and closed before either sound file is opened.
  const double rate = read_rate();
  const double phase_step = reference::compute_phase_step(rate);

  // Both files keep their failures in the run's record too, in the order met.
  first_failure failure;
  input_file input(&failure);
  input.open(input_path);
  output_file output(&failure);
  output.create(output_path, input);

  if (input.is_open() && output.is_open()) {
    if (const auto header_length = pass_header(input, output)) {
      rotate_frames(input, output, phase_step, *header_length, settings);
    }
  }
  output.close();
  input.close();

  if (failure.message().empty()) return 0;
  std::fprintf(stderr, "wavrot: %s\n", failure.message().c_str());
  return 1;
}

} // namespace wavrot
