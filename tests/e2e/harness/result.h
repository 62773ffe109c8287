// What one run of the daemon on the simulated device left behind.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quillon::e2e {

// One start of the profile script, as the script itself recorded it.
struct Call {
  int tick = 0;                    // 0: during start-up
  long start = 0;                  // clock ticks since boot at which the daemon started it
  std::vector<std::string> args;   // after the program name; the mode comes last
  std::vector<std::string> shell;  // the shell's argument vector, when it did not exec the entry
  std::optional<std::string> pid, pkg, inherited;
  int pid_count = 0, pkg_count = 0;              // how often each is in the environment
  std::vector<std::pair<int, std::string>> fds;  // descriptor and what it refers to
  std::string sigign, sigblk, cwd;
  long pgid = 0;
  long process = 0;  // the recording script's own pid

  [[nodiscard]] std::string mode() const { return args.empty() ? "" : args.back(); }
  // "t3 fast pid=103 pkg=app.fast"
  [[nodiscard]] std::string text() const;
};

// One tick as the scripted dumpsys saw it begin.
struct Tick {
  int n = 0;
  long start = 0;      // clock ticks since boot
  std::string sigign;  // of the dumpsys run
  int zombies = 0;     // finished but unreaped children of the daemon
  int daemon_fds = 0;  // descriptors the daemon holds while it runs this dumpsys
};

struct Publication {
  std::optional<std::string> pkg, pid;  // nothing: the file was absent or not a regular file
  bool operator==(const Publication&) const = default;
};

struct Exit {
  enum class Kind : uint8_t { kStopped, kExited, kSignaled, kTimedOut };
  Kind kind = Kind::kTimedOut;
  int value = 0;  // exit status or signal

  [[nodiscard]] bool stopped() const { return kind == Kind::kStopped; }
  [[nodiscard]] bool exited_with(int status) const { return kind == Kind::kExited && value == status; }
  [[nodiscard]] std::string text() const;
};

struct Result {
  Exit exit;
  long daemon_pid = 0;
  long exit_time = 0;  // clock ticks since boot, when the harness saw the daemon end
  std::string stdout_text, stderr_text;
  std::vector<Call> calls;  // in the order the daemon started them
  std::vector<Tick> ticks;
  std::vector<std::string> dumpsys_calls;  // "<tick> window visible-apps", ...
  std::map<int, Publication> published;    // as tick k left the files (0: start-up)
  std::string publication_writes;          // "pkg pid pkg pid ..." when watched
  std::string harness_errors;              // from the scripted dumpsys; should stay empty

  [[nodiscard]] int ticks_begun() const { return ticks.empty() ? 0 : ticks.back().n; }
  [[nodiscard]] const Tick* tick(int n) const;
  [[nodiscard]] std::string calls_text() const;
  // Seconds from the start of tick a to the start of tick b.
  [[nodiscard]] double seconds_between_ticks(int a, int b) const;
  // Seconds from the start of tick n to the end of the daemon.
  [[nodiscard]] double seconds_from_tick_to_exit(int n) const;
  // What every run must keep, whatever the scenario: nothing on standard
  // output, scripts started with descriptors 0-2 only, default signal
  // dispositions, "pid" and "pkg" set once, the daemon's environment,
  // working directory and process group; no descriptor lost per tick;
  // dumpsys called as the pair
  // visible-apps, policy; at most one script call per tick.
  [[nodiscard]] std::vector<std::string> violations() const;
  // Everything above in a few lines, for a failure message.
  [[nodiscard]] std::string report() const;
};

}  // namespace quillon::e2e
