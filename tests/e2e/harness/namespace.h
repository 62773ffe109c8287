// The private mount namespace every simulated device lives in.
#pragma once

#include <optional>
#include <string>

namespace quillon::e2e {

// Moves this process into a mount namespace of its own whose mounts do not
// propagate to the host, and makes it the reaper of orphaned descendants
// (scripts the daemon left running). Returns why that is impossible here
// ("not running as root", a refused unshare), or nothing when done. Called again, it
// enters yet another fresh namespace.
std::optional<std::string> enter_private_mount_namespace();

}  // namespace quillon::e2e
