// A scripted session on the simulated device, told tick by tick: what
// `dumpsys` answers and what changes on the device. Nothing here depends on
// wall-clock time: the scripted dumpsys counts the daemon's ticks.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillon::e2e {

// Realistic `dumpsys window visible-apps` output with one application in
// front (behind it the system UI, whose lines come first).
std::string visible_apps_output(std::string_view pkg, std::string_view pid);
// Output with no application window: the daemon's probe fails on it.
std::string no_app_output();
// `dumpsys window policy` output for a lit or dark screen.
std::string policy_output(bool screen_on);

// One tick of the script. Answers hold from this tick on until a later tick
// sets another; device changes happen during this tick, after the daemon
// has read its configuration events, so an edit is met in the next tick.
struct TickScript {
  std::optional<std::string> apps;    // visible-apps output
  std::optional<std::string> policy;  // policy output
  struct Step {
    std::string shell;                   // run by dumpsys at the start of the tick
    std::optional<std::string> content;  // with a file's content, `shell` is its device path
  };
  std::vector<Step> steps;
  std::string after_apps;    // shell run after the visible-apps answer
  std::string after_policy;  // shell run after the policy answer

  TickScript& app(std::string_view pkg, int pid);
  TickScript& no_app();
  TickScript& screen(bool on);
  // Writes a file in place (truncate and write, as `cat >` does).
  TickScript& put(std::string_view device_path, std::string content);
  TickScript& edit_config(std::string content);
  // As an editor saves: a temporary file beside the configuration, renamed over it.
  TickScript& save_config_by_rename(std::string content);
  TickScript& battery(std::string content);
  TickScript& run(std::string_view shell);
};

class Scenario {
 public:
  // The script of tick n (n >= 1); tick 0 holds the answers before any is set
  // (no application, screen on).
  TickScript& at(int tick);
  // The daemon is killed when tick n + 1 begins, so ticks 1..n run whole.
  Scenario& stop_after(int tick);

  [[nodiscard]] const std::map<int, TickScript>& ticks() const { return ticks_; }
  [[nodiscard]] std::optional<int> last_tick() const { return last_tick_; }

 private:
  std::map<int, TickScript> ticks_;
  std::optional<int> last_tick_;
};

}  // namespace quillon::e2e
