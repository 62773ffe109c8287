#include "base/process_setup.h"

#include <fcntl.h>
#include <malloc.h>
#include <sched.h>

#include <cerrno>
#include <csignal>

namespace quillon {
namespace {

// Ignored signals and the signal mask survive exec, so a careless parent
// can leave SIGTERM blocked (the daemon could not be stopped the usual
// way) or SIGCHLD ignored (the kernel would discard the exit of every
// dumpsys and break the wait for it). Handlers do not survive exec: any
// found here were installed in this process on purpose (a sanitizer's, say)
// and are kept.
void reset_signals() {
  for (int sig = 1; sig <= SIGRTMAX; ++sig) {
    if (sig == SIGKILL || sig == SIGSTOP) continue;
    struct sigaction current{};
    // The C library refuses the signals it keeps for itself; they are its own.
    if (::sigaction(sig, nullptr, &current) != 0) continue;
    // A write to a pipe without reader must fail with EPIPE, not kill us.
    const bool wanted_ignored = sig == SIGPIPE;
    if ((current.sa_handler == SIG_IGN) == wanted_ignored) continue;
    struct sigaction wanted{};
    wanted.sa_handler = wanted_ignored ? SIG_IGN : SIG_DFL;
    sigemptyset(&wanted.sa_mask);
    (void)::sigaction(sig, &wanted, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  (void)::sigprocmask(SIG_SETMASK, &none, nullptr);
}

}  // namespace

void set_up_process() {
  // Checked in order, so open() hands out exactly the descriptor that is
  // missing. These three must stay inheritable: children share them.
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      ::open("/dev/null", O_RDWR);  // NOLINT(android-cloexec-open)
    }
  }
  reset_signals();
  // A poller woken once a second has nothing that cannot wait for the
  // running task's time slice. As a batch task it preempts nobody on
  // waking: no foreground app, and no tool that woke it with its last
  // write and has yet to finish exiting (so the wait for that tool rarely
  // has to sleep). What it starts gets the usual policy back (spawn.h).
  // Best effort: a refusal costs only that.
  const sched_param priority{};
  (void)::sched_setscheduler(0, SCHED_BATCH, &priority);
  set_up_allocator();
}

void set_up_allocator() {
  // glibc raises its mmap threshold each time a large block is freed, after
  // which the next large blocks come from the heap and stay resident. A
  // fixed threshold lets the large blocks of one unusual parse (a big
  // configuration's tables, its decoded strings) go back to the kernel once
  // they are released, instead of weeks of holding them.
  (void)::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
}

void return_free_heap() { (void)::malloc_trim(0); }

}  // namespace quillon
