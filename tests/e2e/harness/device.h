// A simulated Android device: a file tree on a tmpfs that the daemon sees
// as its root (chroot), with the host's /usr, /etc and libraries bound in
// read-only and the fixed paths the daemon uses. It lives in the private
// mount namespace of the test process (enter_private_mount_namespace), so
// nothing of it is visible on the host, and it vanishes with the test.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "harness/binary.h"

namespace quillon::e2e {

class Scenario;

class Device {
 public:
  // Builds the tree with a descriptor (strict on, pedestal off), the
  // standard configuration, a discharging battery, the scripted dumpsys
  // and the recording profile script.
  explicit Device(DaemonBinary binary);
  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  // Where a device path lies for the test process.
  [[nodiscard]] std::filesystem::path host_path(std::string_view device_path) const;
  // Outside the device root: the daemon's captured standard streams.
  [[nodiscard]] std::filesystem::path output_dir() const { return top_ / "out"; }
  [[nodiscard]] const DaemonBinary& binary() const { return binary_; }

  void write(std::string_view device_path, std::string_view content, mode_t mode = 0644);
  [[nodiscard]] std::optional<std::string> read(std::string_view device_path) const;
  [[nodiscard]] bool exists(std::string_view device_path) const;  // without following a final symlink
  void remove(std::string_view device_path);
  void make_dir(std::string_view device_path, mode_t mode);
  void make_symlink(std::string_view target, std::string_view device_path);
  void make_fifo(std::string_view device_path);
  void make_hard_link(std::string_view existing, std::string_view device_path);
  // A device node such as /dev/zero (1, 5) or /dev/urandom (1, 9).
  void make_char_device(std::string_view device_path, unsigned major, unsigned minor);
  // Replaces a file at once: a new file beside it, renamed over it.
  void replace(std::string_view device_path, std::string_view content);

  // Writes the scenario's per-tick files for the scripted dumpsys and
  // resets what an earlier run recorded.
  void install(const Scenario& scenario);
  // Binds the daemon binary (and the emulator) into the device.
  void install_daemon();

 private:
  void bind_host_tree();
  void remove_top();
  void install_tools();

  DaemonBinary binary_;
  std::filesystem::path top_;   // the tmpfs mount point on the host side
  std::filesystem::path root_;  // top_/root: the daemon's /
  bool daemon_installed_ = false;
};

}  // namespace quillon::e2e
