#pragma once
// The vector kernels this build has, and which of them this processor runs.
#include "kernel_interface.hpp"

#include <vector>

namespace wavrot {

// The kernels this build has and this processor runs, widest first. Empty
// when the build has none (a processor other than x86-64).
std::vector<vector_kernel> supported_kernels();
// The first of them, or null (the reference model) when there is none.
const vector_kernel* widest_kernel();

} // namespace wavrot
