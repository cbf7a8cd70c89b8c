#pragma once
// How the frame loop runs, for callers other than the tool: the benchmarks
// choose the kernel, and a test changes the input under a run at the one
// point where that is defined. The tool itself passes the widest kernel and
// no hook (run_sequence.cpp).
#include "rotation/kernel_interface.hpp"

#include <functional>

namespace wavrot {

struct frame_loop_settings {
  const vector_kernel* kernel = nullptr; // null: the reference model
  // Called once the frame count is fixed, before the first frame is read:
  // lets a test change the input underneath a run.
  std::function<void()> frame_count_fixed;
};

} // namespace wavrot
