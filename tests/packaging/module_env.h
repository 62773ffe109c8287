// A simulated module environment: a temporary tree that stands in for the
// device's file system (QUILLON_ROOT of the module's scripts), a module
// folder, stubs of getprop and pidof, and BusyBox's applets first on PATH,
// so that the scripts run under BusyBox ash with BusyBox's tools, as a root
// manager runs them.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace quillon::test_support {

struct ShellRun {
  int status = -1;            // exit status, -1 when the shell did not exit normally
  std::string output;         // standard output and standard error together
  bool output_closed = true;  // false: still held open by something it started when the wait ended
};

// The zip under test: $QUILLON_MODULE_ZIP when set, else the one `make dist`
// writes for this build's version.
std::string module_zip_path();

// Why the packaging tests cannot run here, or nothing.
std::optional<std::string> module_zip_missing();

// Why the module's scripts cannot run here as on a phone, or nothing.
std::optional<std::string> busybox_missing();

bool eventually(const std::function<bool()>& condition,
                std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Every test of what ships: the zip, unpacked once per test.
class ModuleZipTest : public testing::Test {
 protected:
  void SetUp() override;

  [[nodiscard]] std::string unpacked(const std::string& entry = "") const {
    return dir_.file("unpacked/" + entry);
  }
  [[nodiscard]] std::string packed(const std::string& entry) const { return TempDir::read(unpacked(entry)); }

  std::string zip_;
  TempDir dir_;
};

using Status = std::map<std::string, std::string>;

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
  [[nodiscard]] std::string check() const { return module_dir() + "/quillon-check"; }
  [[nodiscard]] std::string config_path() const;
  [[nodiscard]] std::string log_path() const;
  [[nodiscard]] std::string descriptor_path() const { return root() + "/data/powercfg.json"; }
  [[nodiscard]] std::string status_path() const { return root() + "/dev/quillon/status"; }

  void set_prop(const std::string& name, const std::string& value);
  // Makes the shared storage show its folders, as after the first unlock.
  void unlock_storage();
  void lock_storage();
  // A power profile: the descriptor and the executable script it names.
  void install_profile();
  // What the next boot finds: the shared storage locked and a new /dev.
  void reboot();
  // Creates (or deletes) a flag file such as `disable` in the module folder.
  void set_flag(const std::string& name, bool present);

  ShellRun install(const std::string& zip);
  // Runs service.sh in a process group of its own, killed with the device.
  // Returns once the script has returned.
  ShellRun start_service();
  ShellRun action();
  ShellRun uninstall();

  // The status file as key=value pairs; empty when there is none.
  [[nodiscard]] Status status() const;
  // Waits until the status shows state (and, if given, more than `restarts`).
  bool await_state(const std::string& state,
                   std::chrono::milliseconds timeout = std::chrono::seconds(15)) const;
  // The description lines of module.prop.
  [[nodiscard]] std::vector<std::string> descriptions() const;

  // Processes, not zombies, that run the module's daemon or its service.sh.
  [[nodiscard]] std::vector<pid_t> module_processes() const;
  // Those of them that run the daemon.
  [[nodiscard]] std::vector<pid_t> daemon_processes() const;
  // The running daemon's pid, from the status file, once the process runs
  // the module's daemon.
  [[nodiscard]] std::optional<pid_t> daemon_pid() const;

 private:
  [[nodiscard]] std::string environment() const;
  [[nodiscard]] std::vector<pid_t> processes(bool with_service) const;
  [[nodiscard]] std::string busybox_script(const std::string& script) const;

  TempDir dir_;
  std::map<std::string, std::string> props_;
  std::vector<pid_t> groups_;
};

}  // namespace quillon::test_support
