/*
 * Moves the process into a mount namespace of its own, then makes every mount there private, so
 * that later mounts stay out of the parent namespace.
 */
#include "private_mounts.hpp"

#include <cerrno>
#include <cstring>

#include <sched.h>
#include <sys/mount.h>

namespace wavrot_test {

std::string enter_private_mount_namespace() {
  if (::unshare(CLONE_NEWNS) != 0) {
    return std::string("no mount namespace of our own here (") + std::strerror(errno) +
           "); it needs root or CAP_SYS_ADMIN";
  }
  // Shared mounts would still pass new mounts back to the host; MS_REC makes every mount below the
  // root private too.
  if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    return std::string("cannot make the mounts private (") + std::strerror(errno) + ")";
  }
  return "";
}

} // namespace wavrot_test
