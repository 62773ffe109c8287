// Starting the daemon on a simulated device and collecting what it did.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/unique_fd.h"
#include "harness/result.h"

namespace quillon::e2e {

class Device;
class Scenario;

enum class Stdio : uint8_t {
  kCaptured,          // stdin /dev/null, stdout and stderr to files the test reads
  kStderrClosed,      // as kCaptured, with descriptor 2 closed
  kStderrBrokenPipe,  // as kCaptured, stderr a pipe whose reader is gone
  kAllClosed,         // 0, 1 and 2 closed
};

struct Launch {
  std::vector<std::string> args;  // after the program name
  Stdio stdio = Stdio::kCaptured;
  std::string path = "/e2e/bin:/usr/bin:/bin";  // the daemon's PATH
  bool real_speed = false;                      // no sleep shim even where it could be preloaded
  // Creates /dev/topapp_rs (0755) before the start, if absent, and logs
  // every write of a file in it.
  bool watch_publication = false;
  std::chrono::seconds timeout{0};  // 0: derived from the scenario's length
  // As a careless or hostile parent may leave them: signals blocked or
  // ignored when the daemon starts, and a limit on its address space
  // (RLIMIT_AS, bytes; 0: none), which its children inherit.
  std::vector<int> blocked_signals;
  std::vector<int> ignored_signals;
  uint64_t address_space_limit = 0;
};

class DaemonRun {
 public:
  DaemonRun(Device& device, const Scenario& scenario, const Launch& launch);
  ~DaemonRun();
  DaemonRun(const DaemonRun&) = delete;
  DaemonRun& operator=(const DaemonRun&) = delete;

  // Waits until text stands count times on the daemon's standard error.
  // False when the daemon ended first or the time ran out.
  bool wait_for_stderr(std::string_view text, int count,
                       std::chrono::seconds timeout = std::chrono::seconds(60));
  // Whether the daemon has ended (it is reaped then).
  bool ended() { return reap_daemon(); }
  // The number of ticks begun so far.
  [[nodiscard]] int ticks_begun() const;
  [[nodiscard]] bool accelerated() const { return accelerated_; }
  // The files written in the watched publication directory so far, in order
  // ("pkg pid pkg pid ..."); empty unless Launch::watch_publication.
  const std::string& publication_writes();
  // Waits for the daemon to end (killed by the script at its last tick, or
  // on its own), then for the scripts it left, and reads the results.
  Result finish();

 private:
  bool reap_daemon();
  void drain_descendants();

  Device& device_;
  bool accelerated_ = false;
  pid_t pid_ = -1;
  bool reaped_ = false;
  int status_ = 0;
  long exit_time_ = 0;
  std::chrono::steady_clock::time_point deadline_;
  UniqueFd publication_watch_;
  std::string publication_writes_;
};

// Start, finish, result.
Result run(Device& device, const Scenario& scenario, const Launch& launch = {});

}  // namespace quillon::e2e
