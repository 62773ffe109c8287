#include "daemon/decision.h"

#include "profile/profile_script.h"

namespace quillon {

Mode mode_for(std::string_view package, bool screen_on, const Config& config) {
  if (!screen_on) return config.offscreen_mode;
  const auto entry = config.app_modes.find(package);
  return entry == config.app_modes.end() ? config.onscreen_mode : entry->second;
}

std::optional<ScriptCall> plan_decision(DaemonState& state, ObservedApp observed, Mode mode, bool strict) {
  if (observed.pkg != state.app.pkg) {
    // The pid is taken only with a new package: an app that restarts in the
    // foreground keeps the pid it was first seen with.
    state.app.pkg.assign(observed.pkg);
    state.app.pid = observed.pid;
    if (strict) {
      state.mode = mode;
      return ScriptCall{state.app.pid, mode};
    }
  }
  if (mode == state.mode) return std::nullopt;
  state.mode = mode;
  return ScriptCall{state.app.pid, mode};
}

Result<> apply_decision(DaemonState& state, ObservedApp observed, Mode mode, const PowerConfig& power,
                        const char* shell) {
  const auto call = plan_decision(state, observed, mode, power.features.strict);
  if (!call) return {};
  return run_profile_script(call->pid, state.app.pkg, call->mode, power, shell);
}

}  // namespace quillon
