// `make demo`: the daemon at work on a simulated device. A short scripted
// session (apps come and go, the screen goes dark, the charger is plugged
// in, the configuration is edited, once wrongly) and, as they happen, every
// profile-script call, what /dev/topapp_rs shows and what the daemon writes
// on standard error.
//
// Usage: quillon-demo [daemon binary]. Needs root (for the private mount
// namespace that holds the device); says so and exits 77 otherwise.
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "harness/binary.h"
#include "harness/defaults.h"
#include "harness/device.h"
#include "harness/device_paths.h"
#include "harness/error.h"
#include "harness/namespace.h"
#include "harness/records.h"
#include "harness/run.h"
#include "harness/scenario.h"

namespace fs = std::filesystem;
using namespace quillon::e2e;

namespace {

constexpr const char* kBrowser = "com.example.browser";
constexpr const char* kGame = "com.example.game";
constexpr const char* kMaps = "com.example.maps";
constexpr int kLastTick = 16;

ConfigText demo_config() {
  ConfigText config;  // balance with the screen on, powersave with it off
  config.powersave = {"com.example.reader"};
  config.balance = {};
  config.performance = {kMaps};
  config.fast = {kGame};
  return config;
}

// The session, and what each tick shows a reader.
Scenario demo_session(std::map<int, std::string>& story) {
  Scenario s;
  s.at(1).app(kBrowser, 2101);
  story[1] = std::string(kBrowser) + " opens (pid 2101)";
  s.at(3).app(kGame, 3202);
  story[3] = std::string(kGame) + " comes to the front (pid 3202)";
  s.at(5).app(kMaps, 4303);
  story[5] = std::string(kMaps) + " comes to the front (pid 4303)";
  s.at(7).screen(false);
  story[7] = "the screen turns off";
  s.at(9).screen(true).battery("Charging\n");
  story[9] = "the screen turns on, the charger is plugged in";
  s.at(11).battery("Discharging\n");
  story[11] = "the charger is pulled out";
  ConfigText typo = demo_config();
  typo.onscreen = "Balanced";
  s.at(12).edit_config(typo.str());
  story[12] = "the user edits config.toml: onscreen_mode = \"Balanced\" (no such mode)";
  story[13] = "the daemon meets the edit and reloads; the file does not parse, so it retries";
  s.at(14).app(kBrowser, 2101);
  story[14] = std::string(kBrowser) + " comes back to the front";
  s.stop_after(kLastTick);
  return s;
}

std::string quoted(const std::optional<std::string>& text) { return text ? "\"" + *text + "\"" : "(none)"; }

// Prints the session tick by tick: a tick's story, the script calls the
// daemon made in it, then what it wrote to /dev/topapp_rs.
class Narrator {
 public:
  Narrator(Device& device, std::map<int, std::string> story) : device_(device), story_(std::move(story)) {
    std::cout << "start-up\n";
  }

  void look() {
    const std::vector<std::string> lines = new_stderr_lines();
    const Result now = read_records(device_);
    const int begun = now.ticks_begun();
    // A retry message comes from the reload at the start of a tick, before
    // its probes: if the open tick had its probes already, it is over.
    for (const std::string& line : lines) {
      if (line.find("retrying") != std::string::npos && !reloading_) {
        next_tick(now, begun == open_tick_);
        reloading_ = true;
      }
      std::cout << "           stderr     " << line << "\n";
    }
    if (begun >= open_tick_) reloading_ = false;
    while (open_tick_ < begun && open_tick_ < kLastTick) next_tick(now, false);
    print_calls(now);
    std::cout.flush();
  }

  void finish() {
    const Result now = read_records(device_);
    for (const std::string& line : new_stderr_lines()) std::cout << "           stderr     " << line << "\n";
    print_calls(now);
    print_publication(now, true);
  }

 private:
  void next_tick(const Result& now, bool quiet_daemon) {
    print_calls(now);
    print_publication(now, quiet_daemon);
    ++open_tick_;
    const auto line = story_.find(open_tick_);
    std::cout << "tick " << std::setw(2) << open_tick_ << "    "
              << (line != story_.end() ? line->second : "-") << "\n";
  }

  // What the open tick wrote: the copy the next tick's dumpsys kept, or the
  // files themselves while the daemon writes nothing.
  void print_publication(const Result& now, bool quiet_daemon) {
    const auto kept = now.published.find(open_tick_);
    Publication pub;
    if (kept != now.published.end()) {
      pub = kept->second;
    } else if (quiet_daemon) {
      pub = {device_.read(paths::kPublishedPkg), device_.read(paths::kPublishedPid)};
    }
    std::cout << "           publishes  pkg " << quoted(pub.pkg) << ", pid " << quoted(pub.pid) << "\n";
  }

  void print_calls(const Result& now) {
    for (const Call& call : now.calls) {
      if (call.tick > open_tick_ || !printed_calls_.insert(call.process).second) continue;
      std::cout << "           calls      sh -c '" << kEntry << " " << call.mode()
                << "'  with pid=" << call.pid.value_or("") << " pkg=" << call.pkg.value_or("") << "\n";
    }
  }

  std::vector<std::string> new_stderr_lines() {
    const std::string text = read_host_file(device_.output_dir() / "stderr");
    std::vector<std::string> lines;
    for (size_t end = 0; (end = text.find('\n', stderr_offset_)) != std::string::npos;
         stderr_offset_ = end + 1)
      lines.push_back(text.substr(stderr_offset_, end - stderr_offset_));
    return lines;
  }

  Device& device_;
  std::map<int, std::string> story_;
  int open_tick_ = 0;       // 0: start-up
  bool reloading_ = false;  // the open tick began with a reload, its probes not seen yet
  std::set<long> printed_calls_;
  size_t stderr_offset_ = 0;
};

bool retried_twice(const std::string& stderr_text) {
  const auto first = stderr_text.find("retrying");
  return first != std::string::npos && stderr_text.find("retrying", first + 1) != std::string::npos;
}

int run_demo(const std::string& binary_path) {
  ::setenv("QUILLON_E2E_TIME_DIVISOR", "2", 0);  // mildly accelerated: half a second per tick
  Device device(daemon_binary(binary_path));
  device.write(paths::kDescriptor, descriptor(false, true));
  device.write(paths::kConfig, demo_config().str());
  std::map<int, std::string> story;
  const Scenario session = demo_session(story);

  std::cout << "quillon on a simulated device: a tmpfs root in a private mount namespace, so nothing on\n"
               "this machine is touched. A scripted dumpsys plays the session, tick by tick.\n\n"
            << paths::kDescriptor << " (strict off, pedestal on; the entry records each call):\n"
            << descriptor(false, true) << paths::kConfig << ":\n  screen on: balance, screen off: powersave, "
            << kMaps << ": performance, " << kGame << ": fast\n";

  DaemonRun daemon(device, session, {});
  std::cout << (daemon.accelerated() ? "(the daemon's sleeps are halved: a tick every half second)\n\n"
                                     : "(real speed: a tick every second)\n\n");
  Narrator narrator(device, story);
  bool fixed = false;
  while (!daemon.ended()) {
    narrator.look();
    if (!fixed && retried_twice(read_host_file(device.output_dir() / "stderr"))) {
      ConfigText config = demo_config();
      config.performance = {};
      config.fast = {kGame, kMaps};
      device.replace(paths::kConfig, config.str());
      fixed = true;
      std::cout << "           (the user fixes the typo, and moves " << kMaps << " to fast)\n";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const Result result = daemon.finish();
  narrator.finish();
  if (result.exit.stopped()) {
    std::cout << "\nThe session is over (the simulated device stops the daemon after tick " << kLastTick
              << ").\n";
    return 0;
  }
  std::cout << "\nThe daemon ended before the session did: " << result.exit.text() << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (auto why = enter_private_mount_namespace()) {
    std::cout
        << "The demo needs root on Linux, with unshare(CLONE_NEWNS) allowed: the simulated device lives in\n"
           "a private mount namespace (try `sudo make demo`, or a container with CAP_SYS_ADMIN).\n"
           "Here: "
        << *why << ".\n";
    return 77;
  }
  try {
    return run_demo(argc > 1 ? argv[1] : QUILLON_BINARY);
  } catch (const std::exception& error) {
    std::cout << "demo: " << error.what() << "\n";
    return 1;
  }
}
