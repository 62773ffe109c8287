// quillon: switches the power profile to suit the app in the foreground.

#include <unistd.h>

#include <string>

#include "daemon/daemon.h"
#include "os/io.h"
#include "os/process_setup.h"
#include "os/sleep.h"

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
  quillon::set_up_process();
  const auto result = run();
  std::string line = "Error: ";
  line += result.error().description;
  line += '\n';
  quillon::write_best_effort(STDERR_FILENO, line);
  return 1;
}
