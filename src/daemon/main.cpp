// quillon: switches the power profile to suit the app in the foreground.

#include <unistd.h>

#include <new>
#include <string>

#include "base/io.h"
#include "base/process_setup.h"
#include "base/sleep.h"
#include "daemon/daemon.h"
#include "daemon/messages.h"

namespace {

quillon::Result<> run() {
  auto daemon = quillon::run_startup(quillon::DevicePaths{});
  if (!daemon) return std::unexpected(std::move(daemon.error()));
  for (;;) {
    quillon::sleep_one_second();
    if (auto tick = quillon::run_tick(*daemon); !tick) return tick;
  }
}

}  // namespace

int main() {
  namespace messages = quillon::daemon_messages;
  quillon::set_up_process();
  // An allocation that fails anywhere is the one failure that arrives as
  // an exception (the standard library's); it ends the daemon here like any
  // other, once unwinding has released what run() held.
  try {
    const auto result = run();
    std::string line(messages::kFatalPrefix);
    line += result.error().description;
    line += '\n';
    quillon::write_best_effort(STDERR_FILENO, line);
  } catch (const std::bad_alloc&) {
    quillon::write_best_effort(STDERR_FILENO, messages::kOutOfMemoryLine);
  }
  return 1;
}
