// The daemon's fixed paths and tool names. Functions take them as
// parameters, so tests can point them elsewhere.
#pragma once

namespace quillon::paths {

inline constexpr const char* kPowerConfig = "/data/powercfg.json";
inline constexpr const char* kConfig = "/data/media/0/Android/quillon/config.toml";
inline constexpr const char* kPublicationDir = "/dev/topapp_rs";
inline constexpr const char* kBatteryStatus = "/sys/class/power_supply/battery/status";
inline constexpr const char* kDumpsys = "dumpsys";
inline constexpr const char* kShell = "sh";

}  // namespace quillon::paths
