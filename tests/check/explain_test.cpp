// quillon-check's explanation against the daemon's own decision.
#include "check/explain.h"

#include <gtest/gtest.h>

#include <string>

#include "daemon/decision.h"
#include "probes/device_probes.h"
#include "support/temp_dir.h"

namespace quillon::check {
namespace {

using test_support::TempDir;

// The two screen modes differ from each other and from both list modes, so a choice made by the
// wrong rule shows up as a wrong mode. The empty package is an entry of its own and means that no
// app is in front.
Config sample_config() {
  Config config;
  config.onscreen_mode = Mode::balance;
  config.offscreen_mode = Mode::standby;
  config.app_modes = {{"app.game", Mode::performance}, {"", Mode::fast}};
  return config;
}

// Covers all 24 combinations of three packages, screen, charging and pedestal. The daemon's side
// reads charging from a status file through DeviceProbes, while explain gets it as a bool; both
// have to reach the same mode.
TEST(Explain, ChoosesTheDaemonsModeInEverySituation) {
  const Config config = sample_config();
  TempDir dir;
  for (const char* package : {"app.game", "app.other", ""}) {
    for (const bool screen_on : {true, false}) {
      for (const bool charging : {true, false}) {
        for (const bool pedestal : {true, false}) {
          // Rewritten before new probes are made, so each round reads its own charging state.
          const std::string battery = dir.write("status", charging ? "Charging\n" : "Discharging\n");
          const Features features{.strict = true, .pedestal = pedestal};
          DeviceProbes probes(nullptr, battery.c_str());
          const auto daemon =
              decide_mode(package, screen_on, config, features, [&] { return probes.charging(); });
          ASSERT_TRUE(daemon) << daemon.error().description;
          EXPECT_EQ(explain(package, screen_on, charging, config, features).mode, *daemon)
              << "package '" << package << "' screen " << screen_on << " charging " << charging
              << " pedestal " << pedestal;
        }
      }
    }
  }
}

// Pins down the precedence as well as the wording: with the screen off, charging gives pedestal
// instead of offscreen_mode when the feature is on, and without the feature charging leaves the
// list's choice alone.
TEST(Explain, NamesTheRuleThatChose) {
  struct Row {
    const char* package;
    bool screen_on, charging, pedestal;
    Source source;
    const char* reason;
  };
  const Row rows[] = {
      {"app.game", true, false, true, Source::list, "app.game is in the [performance] list"},
      {"", true, false, false, Source::list, "no app is in the [fast] list"},
      {"app.other", true, false, false, Source::onscreen_mode,
       "app.other is in no list and the screen is on: onscreen_mode"},
      {"app.game", false, false, true, Source::offscreen_mode, "the screen is off: offscreen_mode"},
      {"app.game", false, true, true, Source::pedestal,
       "the phone is charging and the power profile has the pedestal feature on"},
      {"app.game", true, true, false, Source::list, "app.game is in the [performance] list"},
  };
  const Config config = sample_config();
  for (const Row& row : rows) {
    const Explanation why = explain(row.package, row.screen_on, row.charging, config,
                                    {.strict = false, .pedestal = row.pedestal});
    // Compared through source_name, so a mismatch is reported by name.
    EXPECT_EQ(source_name(why.source), source_name(row.source)) << row.reason;
    EXPECT_EQ(why.reason, row.reason);
  }
}

}  // namespace
}  // namespace quillon::check
