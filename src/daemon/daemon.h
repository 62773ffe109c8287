// Start-up and the steps of one tick, in their fixed order.
#pragma once

#include "config/config.h"
#include "config/config_watch.h"
#include "daemon/decision.h"
#include "daemon/device_paths.h"
#include "probes/device_probes.h"
#include "probes/publication.h"
#include "profile/power_config.h"

namespace quillon {

// Everything that lasts from one tick to the next. The probes keep their
// buffers, so that a quiet tick allocates nothing.
struct Daemon {
  DevicePaths paths;
  PublicationPaths publication;
  PowerConfig power;
  Config config;
  ConfigWatch watch;
  DeviceProbes probes;
  DaemonState state;
};

Result<Daemon> run_startup(const DevicePaths& paths);
Result<> run_tick(Daemon& daemon);

}  // namespace quillon
