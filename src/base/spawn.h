// Starting child processes with posix_spawnp: an explicit set of
// descriptors (0, 1 and 2 only), no signal blocked, every signal at its
// default action and the usual scheduling policy, whatever the daemon's own.
#pragma once

#include <sys/types.h>

#include <chrono>

#include "base/error.h"

namespace quillon {

struct SpawnRequest {
  const char* program = nullptr;   // looked up through PATH when it has no slash
  char* const* argv = nullptr;     // NULL-terminated, argv[0] included
  char* const* envp = nullptr;     // NULL-terminated
  bool stdin_from_null = false;    // otherwise inherited
  int stdout_fd = -1;              // dup'ed onto 1 when >= 0, otherwise inherited
  int stderr_fd = -1;              // dup'ed onto 2 when >= 0, otherwise inherited
  bool own_process_group = false;  // the child leads a new group, which kill(-pid) reaches whole
};

Result<pid_t> spawn_process(const SpawnRequest& request);

// Waits for pid until the deadline, repeating on EINTR. True once it is
// reaped, false when it was still running at the deadline. The status is
// not reported: no caller looks at it.
Result<bool> wait_for_exit_until(pid_t pid, std::chrono::steady_clock::time_point deadline);

// Collects every child that has already finished, without blocking.
void reap_finished_children();

}  // namespace quillon
