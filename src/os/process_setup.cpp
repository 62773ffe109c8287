#include "os/process_setup.h"

#include <fcntl.h>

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
}

}  // namespace quillon
