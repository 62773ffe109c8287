// Start-up and the steps of one tick, in their fixed order.
#pragma once

#include <string>

#include "config/config.h"
#include "config/config_watch.h"
#include "daemon/decision.h"
#include "daemon/device_paths.h"
#include "probes/publication.h"
#include "probes/run_tool.h"
#include "profile/power_config.h"

namespace quillon {

// Buffers that ticks reuse, so that a quiet tick allocates nothing.
struct TickScratch {
  EventBuffer events{};
  ToolOutput visible_apps;  // kept apart: the observed package points into it
  ToolOutput policy;
  std::string battery_status;
};

// Everything that lasts from one tick to the next.
struct Daemon {
  DevicePaths paths;
  PublicationPaths publication;
  PowerConfig power;
  Config config;
  ConfigWatch watch;
  DaemonState state;
  TickScratch scratch;
};

Result<Daemon> run_startup(const DevicePaths& paths);
Result<> run_tick(Daemon& daemon);

}  // namespace quillon
