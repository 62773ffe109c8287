#include "os/process_setup.h"

#include <fcntl.h>
#include <malloc.h>

#include <cerrno>
#include <csignal>

namespace quillon {

void set_up_process() {
  // Checked in order, so open() hands out exactly the descriptor that is
  // missing. These three must stay inheritable: children share them.
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      ::open("/dev/null", O_RDWR);  // NOLINT(android-cloexec-open)
    }
  }
  // A write to a pipe without reader must fail with EPIPE, not kill us.
  (void)::signal(SIGPIPE, SIG_IGN);
  // An ignored SIGCHLD, inherited from whoever started us, would make the
  // kernel discard our children's exit and break every wait for dumpsys.
  (void)::signal(SIGCHLD, SIG_DFL);
  // glibc raises its mmap threshold each time a large block is freed, after
  // which the next large blocks come from the heap and stay resident. A
  // fixed threshold lets one megabyte-sized dumpsys answer go back to the
  // kernel once it is released, instead of weeks of holding it.
  (void)::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
}

}  // namespace quillon
