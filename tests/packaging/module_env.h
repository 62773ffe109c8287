// A simulated module environment: a temporary tree that stands in for the
// device's file system (QUILLON_ROOT of the module's scripts), a module
// folder, and a getprop stub that answers from a table the test controls.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace quillon::test_support {

struct ShellRun {
  int status = -1;     // exit status, -1 when the shell did not exit normally
  std::string output;  // standard output and standard error together
};

// The zip under test: $QUILLON_MODULE_ZIP when set, else the one `make dist`
// writes for this build's version.
std::string module_zip_path();
// True when the test was pointed at a zip explicitly; it must then exist.
bool module_zip_required();

bool eventually(const std::function<bool()>& condition,
                std::chrono::milliseconds timeout = std::chrono::seconds(10));

class SimulatedDevice {
 public:
  SimulatedDevice();
  ~SimulatedDevice();
  SimulatedDevice(const SimulatedDevice&) = delete;
  SimulatedDevice& operator=(const SimulatedDevice&) = delete;

  [[nodiscard]] std::string path(const std::string& relative) const { return dir_.file(relative); }
  [[nodiscard]] std::string root() const { return path("root"); }
  [[nodiscard]] std::string module_dir() const { return path("modules/quillon"); }
  [[nodiscard]] std::string daemon() const { return module_dir() + "/quillon"; }
  [[nodiscard]] std::string config_path() const;
  [[nodiscard]] std::string log_path() const;

  void set_prop(const std::string& name, const std::string& value);
  // Makes the shared storage show its folders, as after the first unlock.
  void unlock_storage();
  void lock_storage();

  ShellRun install(const std::string& zip);
  // Runs service.sh in a process group of its own, killed with the device.
  // Returns once the script has returned.
  ShellRun start_service();
  ShellRun uninstall();

  // Processes, not zombies, that run the module's daemon or its service.sh.
  [[nodiscard]] std::vector<pid_t> module_processes() const;

 private:
  [[nodiscard]] std::string environment() const;

  TempDir dir_;
  std::map<std::string, std::string> props_;
  std::vector<pid_t> groups_;
};

}  // namespace quillon::test_support
