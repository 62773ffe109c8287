// Where the daemon finds everything it reads, writes and runs.
#pragma once

#include "daemon/paths.h"

namespace quillon {

struct DevicePaths {
  const char* power_config = paths::kPowerConfig;
  const char* config = paths::kConfig;
  const char* publication_dir = paths::kPublicationDir;
  const char* battery_status = paths::kBatteryStatus;
  const char* dumpsys = paths::kDumpsys;
  const char* shell = paths::kShell;
};

}  // namespace quillon
