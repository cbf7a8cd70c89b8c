#pragma once
// The vector kernels this build has, and which of them this processor runs.
#include "rotation/kernel_interface.hpp"

#include <string_view>
#include <vector>

namespace wavrot {

// The kernels this build has and this processor runs, widest first. The
// narrowest of a build runs on every processor of its kind, so there is
// always one.
std::vector<vector_kernel> supported_kernels();
// The same list, made once: what the two below pick from.
const std::vector<vector_kernel>& kernels_here();
// The first of them.
const vector_kernel* widest_kernel();
// The one of them with that name, or null.
const vector_kernel* supported_kernel(std::string_view name);

} // namespace wavrot
