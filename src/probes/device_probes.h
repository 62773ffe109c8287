// The three questions a tick asks of the device, each with the path it reads
// and the buffers it keeps from one tick to the next.
#pragma once

#include <string>

#include "base/error.h"
#include "probes/charging.h"
#include "probes/run_tool.h"
#include "probes/screen.h"
#include "probes/top_app.h"

namespace quillon {

class DeviceProbes {
 public:
  DeviceProbes() = default;
  // Both are kept, not copied: they must outlive the probes.
  DeviceProbes(const char* dumpsys, const char* battery_status)
      : dumpsys_(dumpsys), battery_status_(battery_status) {}

  // Never fails (see query_top_app); the package is a view that lives until
  // the next top_app().
  ObservedApp top_app() { return query_top_app(dumpsys_, visible_apps_, decoded_package_); }
  Result<bool> screen_on() { return query_screen_on(dumpsys_, policy_); }
  // Read afresh on every call: the charger comes and goes between ticks.
  Result<bool> charging() { return query_charging(battery_status_, status_); }

 private:
  const char* dumpsys_ = nullptr;
  const char* battery_status_ = nullptr;
  // Kept apart from the policy's: the observed package points into one of
  // these two.
  ToolBuffer visible_apps_;
  std::string decoded_package_;
  ToolBuffer policy_;
  MappedBuffer status_;
};

}  // namespace quillon
