// Fixed places on the simulated device, as the daemon and the scripts see them.
#pragma once

#include <string_view>

namespace quillon::e2e::paths {

inline constexpr std::string_view kDescriptor = "/data/powercfg.json";
inline constexpr std::string_view kConfigDir = "/data/media/0/Android/quillon";
inline constexpr std::string_view kConfig = "/data/media/0/Android/quillon/config.toml";
inline constexpr std::string_view kPublicationDir = "/dev/topapp_rs";
inline constexpr std::string_view kPublishedPkg = "/dev/topapp_rs/pkg";
inline constexpr std::string_view kPublishedPid = "/dev/topapp_rs/pid";
inline constexpr std::string_view kBattery = "/sys/class/power_supply/battery/status";

// The harness's own corner of the device.
inline constexpr std::string_view kToolsDir = "/e2e/bin";  // first on PATH: dumpsys, profile
inline constexpr std::string_view kDumpsys = "/e2e/bin/dumpsys";
inline constexpr std::string_view kProfileScript = "/e2e/bin/profile";
inline constexpr std::string_view kShim = "/e2e/lib/sleep_shim.so";
inline constexpr std::string_view kDaemon = "/e2e/daemon/quillon";
inline constexpr std::string_view kEmulator = "/e2e/daemon/emulator";
inline constexpr std::string_view kTicks = "/e2e/ticks";
inline constexpr std::string_view kState = "/e2e/state";
inline constexpr std::string_view kCalls = "/e2e/calls";
inline constexpr std::string_view kFiles = "/e2e/files";

// The daemon's working directory: a script must run there too.
inline constexpr std::string_view kWorkingDir = "/data";

}  // namespace quillon::e2e::paths
