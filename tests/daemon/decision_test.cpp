/*
 * Tests the three stages that lead from what a tick observes to a script call. mode_for picks a
 * mode from the screen state and the app lists, decide_mode lets charging override it, and
 * plan_decision compares the outcome with the remembered state and says whether to call the
 * script. The first two are checked call by call, the last as sequences of ticks over one state,
 * where each step depends on those before it.
 */
#include "daemon/decision.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

Config sample_config() {
  Config config;
  config.onscreen_mode = Mode::balance;
  config.offscreen_mode = Mode::powersave;
  config.app_modes = {{"game", Mode::fast}, {"maps", Mode::performance}, {"", Mode::powersave}};
  return config;
}

// With the screen off the list is not consulted, so game gets powersave although it is listed as
// fast. Names must match exactly: another case or a trailing space falls back to the onscreen
// default.
TEST(ModeFor, ScreenOffThenListThenDefault) {
  const Config config = sample_config();
  EXPECT_EQ(mode_for("game", false, config), Mode::powersave);
  EXPECT_EQ(mode_for("game", true, config), Mode::fast);
  EXPECT_EQ(mode_for("Game", true, config), Mode::balance);
  EXPECT_EQ(mode_for("game ", true, config), Mode::balance);
  EXPECT_EQ(mode_for("", true, config), Mode::powersave);  // an empty name is looked up like any other
  EXPECT_EQ(mode_for("other", true, Config{}), Config{}.onscreen_mode);
}

TEST(DecideMode, ChargingOverridesEverythingOnlyWithPedestal) {
  const Config config = sample_config();
  const Features pedestal{.strict = false, .pedestal = true};
  const Features plain{.strict = false, .pedestal = false};
  // Counts battery queries, to show when the callback is run and not just what mode results.
  int asked = 0;
  const auto charging = [&asked]() -> Result<bool> {
    ++asked;
    return true;
  };
  const auto not_charging = []() -> Result<bool> { return false; };
  const auto unreadable = [&asked]() -> Result<bool> {
    ++asked;
    return fail("No such file or directory (os error 2)");
  };
  EXPECT_EQ(decide_mode("maps", true, config, pedestal, charging).value(), Mode::pedestal);
  EXPECT_EQ(decide_mode("maps", false, config, pedestal, charging).value(), Mode::pedestal);
  EXPECT_EQ(decide_mode("maps", true, config, pedestal, not_charging).value(), Mode::performance);
  // Two from the charging lambda; not_charging does not count itself.
  EXPECT_EQ(asked, 2);
  // Without the feature the battery is never asked, so its failure is no error.
  EXPECT_EQ(decide_mode("maps", false, config, plain, charging).value(), Mode::powersave);
  EXPECT_EQ(decide_mode("maps", true, config, plain, unreadable).value(), Mode::performance);
  EXPECT_EQ(asked, 2);
  // With the feature on, a failed query is passed on unchanged rather than taken as not charging.
  EXPECT_EQ(decide_mode("maps", true, config, pedestal, unreadable).error().description,
            "No such file or directory (os error 2)");
}

// One tick: what was observed and the mode decided, then the expected call and the app remembered
// afterwards.
struct Step {
  const char* name;
  ObservedApp observed;
  Mode mode;
  std::optional<ScriptCall> call;  // with the package below
  std::string call_pkg;
  TopApp tracked_after;
};

// Runs all steps on one DaemonState that starts at its defaults, so the order of steps matters and
// a step cannot be moved or removed alone.
void run_steps(bool strict, const std::vector<Step>& steps) {
  DaemonState state;
  for (const auto& step : steps) {
    SCOPED_TRACE(std::string(strict ? "strict: " : "not strict: ") + step.name);
    const auto call = plan_decision(state, step.observed, step.mode, strict);
    // Fatal, so that step.call is dereferenced below only when it holds a value.
    ASSERT_EQ(call.has_value(), step.call.has_value());
    if (call) {
      EXPECT_EQ(call->pid, step.call->pid);
      EXPECT_EQ(call->mode, step.call->mode);
      // ScriptCall is checked for pid and mode only; the package is taken from the state, which
      // must already be updated when plan_decision returns.
      EXPECT_EQ(state.app.pkg, step.call_pkg);
    }
    EXPECT_EQ(state.app.pkg, step.tracked_after.pkg);
    EXPECT_EQ(state.app.pid, step.tracked_after.pid);
  }
}

// A restart of the same package does not update the pid: a is tracked with 10, seen again with 11,
// and the later powersave call still carries 10.
TEST(PlanDecision, NotStrictCallsOnlyWhenTheModeChanges) {
  run_steps(
      false,
      {
          {"first tick, probe failed, default differs from init",
           {"", 0},
           Mode::balance,
           ScriptCall{-1, Mode::balance},
           "",
           {"", -1}},
          {"new app with same mode: no call, but tracked",
           {"a", 10},
           Mode::balance,
           std::nullopt,
           "",
           {"a", 10}},
          {"same app restarted with a new pid: pid kept",
           {"a", 11},
           Mode::balance,
           std::nullopt,
           "",
           {"a", 10}},
          {"screen off changes the mode for the same app",
           {"a", 11},
           Mode::powersave,
           ScriptCall{10, Mode::powersave},
           "a",
           {"a", 10}},
          {"new app with a new mode", {"b", 20}, Mode::fast, ScriptCall{20, Mode::fast}, "b", {"b", 20}},
          {"probe fails while an app is tracked", {"", 0}, Mode::fast, std::nullopt, "", {"", 0}},
      });
}

// A failed probe counts as a change to the empty package, so after a it gives a call with pid 0.
// On the first tick the package is already empty, so the pid stays -1.
TEST(PlanDecision, StrictAlsoCallsOnEveryChangeOfPackage) {
  run_steps(true, {
                      {"first tick, probe failed: same empty package",
                       {"", 0},
                       Mode::balance,
                       ScriptCall{-1, Mode::balance},
                       "",
                       {"", -1}},
                      {"new app, same mode: called anyway",
                       {"a", 10},
                       Mode::balance,
                       ScriptCall{10, Mode::balance},
                       "a",
                       {"a", 10}},
                      {"same app, same mode: nothing", {"a", 12}, Mode::balance, std::nullopt, "", {"a", 10}},
                      {"same app, charging: pedestal with the tracked pid",
                       {"a", 12},
                       Mode::pedestal,
                       ScriptCall{10, Mode::pedestal},
                       "a",
                       {"a", 10}},
                      {"probe fails: empty package with pid 0",
                       {"", 0},
                       Mode::pedestal,
                       ScriptCall{0, Mode::pedestal},
                       "",
                       {"", 0}},
                  });
}

}  // namespace
}  // namespace quillon
