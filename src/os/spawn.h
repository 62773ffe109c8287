// Starting child processes with posix_spawnp: an explicit set of
// descriptors (0, 1 and 2 only) and SIGPIPE back to its default action.
#pragma once

#include <sys/types.h>

#include "os/error.h"

namespace quillon {

struct SpawnRequest {
  const char* program = nullptr;  // looked up through PATH when it has no slash
  char* const* argv = nullptr;    // NULL-terminated, argv[0] included
  char* const* envp = nullptr;    // NULL-terminated
  bool stdin_from_null = false;   // otherwise inherited
  int stdout_fd = -1;             // dup'ed onto 1 when >= 0, otherwise inherited
  int stderr_fd = -1;             // dup'ed onto 2 when >= 0, otherwise inherited
};

Result<pid_t> spawn_process(const SpawnRequest& request);

// Waits for pid, repeating on EINTR. The status is not reported: no caller
// looks at it.
Result<> wait_for_exit(pid_t pid);

// Collects every child that has already finished, without blocking.
void reap_finished_children();

}  // namespace quillon
