/*
 * Builds the child's file actions and signal defaults, starts it with posix_spawnp, and collects
 * it later with waitpid. A pid from spawn_process stays a zombie after exit until wait_for_exit or
 * reap_finished_children collects it. Both draw on the same children, so one already reaped in
 * bulk makes a later wait_for_exit fail with ECHILD.
 */
#include "os/spawn.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>

namespace quillon {
namespace {

class SpawnActions {
 public:
  SpawnActions() { posix_spawn_file_actions_init(&actions_); }
  ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_{};
};

class SpawnAttributes {
 public:
  SpawnAttributes() { posix_spawnattr_init(&attributes_); }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  posix_spawnattr_t* get() { return &attributes_; }

 private:
  posix_spawnattr_t attributes_{};
};

int prepare_actions(const SpawnRequest& request, posix_spawn_file_actions_t* actions) {
  int err = 0;
  if (request.stdin_from_null) err = posix_spawn_file_actions_addopen(actions, 0, "/dev/null", O_RDONLY, 0);
  if (err == 0 && request.stdout_fd >= 0)
    err = posix_spawn_file_actions_adddup2(actions, request.stdout_fd, 1);
  if (err == 0 && request.stderr_fd >= 0)
    err = posix_spawn_file_actions_adddup2(actions, request.stderr_fd, 2);
  // Our own descriptors are all close-on-exec; this also keeps out any
  // that whoever started the daemon left open without that flag.
  if (err == 0) err = posix_spawn_file_actions_addclosefrom_np(actions, 3);
  return err;
}

int prepare_attributes(posix_spawnattr_t* attributes) {
  sigset_t defaults;
  sigemptyset(&defaults);
  // An ignored signal stays ignored across exec, so without this the child would inherit our
  // SIG_IGN.
  sigaddset(&defaults, SIGPIPE);
  int err = posix_spawnattr_setsigdefault(attributes, &defaults);
  // The set takes effect only with this flag.
  if (err == 0) err = posix_spawnattr_setflags(attributes, POSIX_SPAWN_SETSIGDEF);
  return err;
}

}  // namespace

Result<pid_t> spawn_process(const SpawnRequest& request) {
  SpawnActions actions;
  SpawnAttributes attributes;
  int err = prepare_actions(request, actions.get());
  if (err == 0) err = prepare_attributes(attributes.get());
  if (err != 0) return fail_os(err);
  pid_t pid = -1;
  // The error number is the return value; errno is not consulted.
  err = posix_spawnp(&pid, request.program, actions.get(), attributes.get(), request.argv, request.envp);
  if (err != 0) return fail_os(err);
  return pid;
}

Result<> wait_for_exit(pid_t pid) {
  for (;;) {
    if (::waitpid(pid, nullptr, 0) == pid) return {};
    const int err = errno;
    if (err != EINTR) return fail_os(err);
  }
}

void reap_finished_children() {
  // 0 means children remain but none has finished, -1 that there are none to wait for; both end
  // the loop.
  while (::waitpid(-1, nullptr, WNOHANG) > 0) {
  }
}

}  // namespace quillon
