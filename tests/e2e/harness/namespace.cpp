/*
 * Detaches the process's mounts from the host's and makes it the reaper of orphans, ending at the
 * first refused step with that step's text as the result.
 */
#include "harness/namespace.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quillon::e2e {

std::optional<std::string> enter_private_mount_namespace() {
  if (::geteuid() != 0) return "not running as root";
  if (::unshare(CLONE_NEWNS) != 0) return std::string("unshare(CLONE_NEWNS): ") + std::strerror(errno);
  // The new namespace starts with the parent's propagation types, so a mount under a shared one
  // would still reach the host.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return std::string("making the mounts private: ") + std::strerror(errno);
  if (::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0)
    return std::string("PR_SET_CHILD_SUBREAPER: ") + std::strerror(errno);
  return std::nullopt;
}

}  // namespace quillon::e2e
