// A helper on the simulated device that acts while the daemon retries a
// reload or a watch renewal: no tick, and so no scripted dumpsys, runs then,
// so only someone watching from outside can fix the file between attempts.
//
// A thread of the test process watches, with inotify, the daemon's reads of
// the configuration file (a close after reading), the tick counter that the
// dumpsys rewrites at each tick, and the daemon's standard error, and hands
// each read and each new retry message to a reaction, with the tick it came
// in. Events come in the order they happened, so the tick is exact.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "base/unique_fd.h"
#include "harness/device.h"

namespace quillon::hardening {

struct AgentEvent {
  enum class Kind : uint8_t { config_read, stderr_grew };
  Kind kind = Kind::config_read;
  int64_t tick = 0;  // the counter when it happened: a reload's reads come before the next tick's count
  int count = 0;     // how many of this kind since that tick began, this one included
};

class DeviceAgent {
 public:
  using Reaction = std::function<void(const AgentEvent&)>;

  // Start it after the run has laid out the device (DaemonRun's
  // constructor clears the state directory it watches).
  DeviceAgent(const e2e::Device& device, Reaction react);
  ~DeviceAgent();
  DeviceAgent(const DeviceAgent&) = delete;
  DeviceAgent& operator=(const DeviceAgent&) = delete;

  // Stops the thread; what went wrong in it, if anything.
  std::string stop();

 private:
  void watch_loop();
  void handle(const std::string& dir, const std::string& name);

  const e2e::Device& device_;
  Reaction react_;
  UniqueFd inotify_, stop_;
  int config_wd_ = -1, state_wd_ = -1, output_wd_ = -1;
  int64_t tick_ = 0;
  int reads_ = 0, messages_ = 0;
  uintmax_t stderr_size_ = 0;
  std::mutex mutex_;
  std::string failure_;
  std::thread thread_;
};

// Host-side file operations for reactions.
void write_in_place(const std::string& host_path, const std::string& content, bool append = false);
void write_by_rename(const std::string& host_path, const std::string& temporary, const std::string& content);

}  // namespace quillon::hardening
