#pragma once
// Mounts that only the test process sees.
#include <string>

namespace wavrot_test {

// Moves the test process into a mount namespace of its own with private
// mounts, so that what it mounts goes away with it, even if it dies. Empty
// when done, else why not.
std::string enter_private_mount_namespace();

} // namespace wavrot_test
