// Which mode applies now, and when the profile script is told.
#pragma once

#include <concepts>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "base/error.h"
#include "config/config.h"
#include "config/mode.h"
#include "probes/top_app.h"
#include "profile/power_config.h"

namespace quillon {

struct DaemonState {
  TopApp app{.pkg = {}, .pid = -1};
  Mode mode = Mode::init;
};

// Screen off: offscreen_mode; screen on: the package's entry, or onscreen_mode.
Mode mode_for(std::string_view package, bool screen_on, const Config& config);

// mode_for, overridden by `pedestal` while charging when that feature is on.
// is_charging (e.g. DeviceProbes::charging) is asked only then, so that a
// profile without the feature never reads the battery; its failure is the
// error.
template <typename IsCharging>
  requires std::same_as<std::invoke_result_t<IsCharging&>, Result<bool>>
Result<Mode> decide_mode(std::string_view package, bool screen_on, const Config& config,
                         const Features& features, IsCharging&& is_charging) {
  const Mode candidate = mode_for(package, screen_on, config);
  if (!features.pedestal) return candidate;
  auto charging = is_charging();
  if (!charging) return std::unexpected(std::move(charging.error()));
  return *charging ? Mode::pedestal : candidate;
}

struct ScriptCall {
  int32_t pid;
  Mode mode;
};

// Updates state for the observed app and decided mode, and says whether the
// script must be called (its package is then state.app.pkg).
std::optional<ScriptCall> plan_decision(DaemonState& state, ObservedApp observed, Mode mode, bool strict);

// plan_decision, then the script call when one is due.
Result<> apply_decision(DaemonState& state, ObservedApp observed, Mode mode, const PowerConfig& power,
                        const char* shell);

}  // namespace quillon
