#include "base/spawn.h"

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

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

int prepare_attributes(const SpawnRequest& request, posix_spawnattr_t* attributes) {
  // SIGKILL and SIGSTOP cannot be set, and some C libraries give up the
  // whole spawn when asked to.
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int sig = 1; sig <= SIGRTMAX; ++sig)
    if (sig != SIGKILL && sig != SIGSTOP) (void)sigaddset(&defaults, sig);
  sigset_t none;
  sigemptyset(&none);
  // The daemon runs as a batch task (see set_up_process); what it starts
  // runs as usual.
  const sched_param priority{};
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSCHEDULER;
  if (request.own_process_group) flags |= POSIX_SPAWN_SETPGROUP;
  int err = posix_spawnattr_setsigdefault(attributes, &defaults);
  if (err == 0) err = posix_spawnattr_setsigmask(attributes, &none);
  if (err == 0) err = posix_spawnattr_setschedpolicy(attributes, SCHED_OTHER);
  if (err == 0) err = posix_spawnattr_setschedparam(attributes, &priority);
  if (err == 0) err = posix_spawnattr_setpgroup(attributes, 0);
  if (err == 0) err = posix_spawnattr_setflags(attributes, flags);
  return err;
}

// One look, without blocking.
Result<bool> reaped(pid_t pid) {
  for (;;) {
    const pid_t got = ::waitpid(pid, nullptr, WNOHANG);
    if (got == pid) return true;
    if (got == 0) return false;
    const int err = errno;
    if (err != EINTR) return fail_os(err);
  }
}

}  // namespace

Result<pid_t> spawn_process(const SpawnRequest& request) {
  SpawnActions actions;
  SpawnAttributes attributes;
  int err = prepare_actions(request, actions.get());
  if (err == 0) err = prepare_attributes(request, attributes.get());
  if (err != 0) return fail_os(err);
  pid_t pid = -1;
  err = posix_spawnp(&pid, request.program, actions.get(), attributes.get(), request.argv, request.envp);
  if (err != 0) return fail_os(err);
  return pid;
}

Result<bool> wait_for_exit_until(pid_t pid, std::chrono::steady_clock::time_point deadline) {
  // Usually the child has exited by the time its pipes have ended.
  auto done = reaped(pid);
  if (!done || *done) return done;
  // Otherwise its SIGCHLD is awaited. Blocked, that signal stays pending
  // even though its action is the default (to discard it), so an exit
  // between the look above and the wait below is not missed.
  sigset_t child;
  sigemptyset(&child);
  sigaddset(&child, SIGCHLD);
  sigset_t previous;
  sigemptyset(&previous);
  if (::sigprocmask(SIG_BLOCK, &child, &previous) != 0) return fail_os(errno);
  for (;;) {
    done = reaped(pid);
    if (!done || *done) break;
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) break;
    const auto seconds = std::chrono::floor<std::chrono::seconds>(left);
    const timespec timeout{.tv_sec = static_cast<time_t>(seconds.count()),
                           .tv_nsec = static_cast<long>(std::chrono::nanoseconds(left - seconds).count())};
    // Any child's SIGCHLD wakes us (a profile script's too): look again.
    if (::sigtimedwait(&child, nullptr, &timeout) < 0) {
      const int err = errno;
      if (err != EAGAIN && err != EINTR) {
        done = fail_os(err);
        break;
      }
    }
  }
  (void)::sigprocmask(SIG_SETMASK, &previous, nullptr);
  return done;
}

void reap_finished_children() {
  while (::waitpid(-1, nullptr, WNOHANG) > 0) {
  }
}

}  // namespace quillon
