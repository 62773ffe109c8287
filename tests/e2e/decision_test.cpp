// The mode decision seen from outside: which script calls a session of
// foreground apps, screen and charger changes leads to, tick by tick.
#include <functional>

#include "e2e_test.h"

namespace quillon::e2e {
namespace {
using e2e::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest finds it by argument lookup

// The standard configuration: balance on, powersave off; app.save
// powersave, app.bal balance, app.perf and app.game performance, app.fast
// fast. Anything else gets balance with the screen on.
struct Session {
  std::string name;
  // Replaces the descriptor the device was built with, before setup and the run.
  std::string descriptor;
  // Fills in the ticks only; the test adds the stop itself from last_tick.
  std::function<void(Scenario&)> script;
  int last_tick;
  std::string calls;  // after the start-up call
  // Runs after the descriptor is written and before the daemon starts, so a row can overwrite or
  // remove files the device starts with. The default does nothing, which leaves the standard
  // configuration and a discharging battery.
  std::function<void(Device&)> setup = [](Device&) {};
};

class DecisionTest : public E2eTableTest<Session> {};

// Each row gets a fresh device. The recorded calls are compared as one text, so a call that is
// missing, extra, out of order or in the wrong tick fails the row just as a wrong mode does.
TEST_P(DecisionTest, CallsTheScriptWhenTheRulesSay) {
  const Session& row = GetParam();
  device().write(paths::kDescriptor, row.descriptor);
  row.setup(device());
  Scenario scenario;
  row.script(scenario);
  scenario.stop_after(row.last_tick);
  const Result r = run(device(), scenario);
  SCOPED_TRACE(r.report());
  EXPECT_TRUE(r.exit.stopped()) << r.exit.text();
  EXPECT_EQ(r.stderr_text, "");
  EXPECT_EQ(r.calls_text(), kInitCall + row.calls);
  expect_clean(r);
}

INSTANTIATE_TEST_SUITE_P(
    E2e, DecisionTest,
    testing::Values(Session{"strict_off_calls_on_mode_changes_only", descriptor(false, false),
                            [](Scenario& s) {
                              // With strict off the mode alone decides. The expected text has no
                              // t2, t4 or t6: performance, fast and balance stay in force there,
                              // though the package or the pid changed.
                              s.at(1).app("app.perf", 101);
                              s.at(2).app("app.game", 102);  // same mode
                              s.at(3).app("app.fast", 103);
                              s.at(4).app("app.fast", 104);  // restarted: new pid, same package
                              s.at(5).app("app.other", 105);
                              s.at(6).no_app();  // probe fails: still balance
                              s.at(7).app("app.perf", 107);
                            },
                            7,
                            "t1 performance pid=101 pkg=app.perf\n"
                            "t3 fast pid=103 pkg=app.fast\n"
                            "t5 balance pid=105 pkg=app.other\n"
                            "t7 performance pid=107 pkg=app.perf\n"},
                    // No "features" in the descriptor: strict on.
                    Session{"strict_on_also_calls_on_package_changes", descriptor(),
                            [](Scenario& s) {
                              s.at(1).app("app.perf", 101);
                              s.at(2).app("app.game", 102);
                              // Only the pid changes, which is no reason for a call even with
                              // strict on.
                              s.at(3).app("app.game", 103);
                              // No app counts as a package change to the empty name: one call with
                              // pid=0, then none in tick 5, where the name is still empty.
                              s.at(4).no_app();
                              s.at(5).no_app();
                              s.at(6).app("app.perf", 106);
                            },
                            6,
                            "t1 performance pid=101 pkg=app.perf\n"
                            "t2 performance pid=102 pkg=app.game\n"
                            "t4 balance pid=0 pkg=\n"
                            "t6 performance pid=106 pkg=app.perf\n"},
                    Session{"screen_off_uses_offscreen_mode", descriptor(false, false),
                            [](Scenario& s) {
                              s.at(1).app("app.perf", 101);
                              s.at(2).screen(false);
                              s.at(3).app("app.fast", 102);  // tracked, but powersave still
                              // No app is set here, yet the call carries pid=102 and app.fast from
                              // tick 3, which shows that the app was followed while the screen was
                              // off.
                              s.at(4).screen(true);
                            },
                            4,
                            "t1 performance pid=101 pkg=app.perf\n"
                            "t2 powersave pid=101 pkg=app.perf\n"
                            "t4 fast pid=102 pkg=app.fast\n"},
                    Session{"screen_off_with_strict_calls_for_a_new_package", descriptor(true, false),
                            [](Scenario& s) {
                              s.at(1).app("app.perf", 101);
                              s.at(2).screen(false);
                              // The mode stays powersave, so with strict off this tick would be
                              // silent, as in the row above; the new package alone causes the t3
                              // call.
                              s.at(3).app("app.fast", 102);
                            },
                            3,
                            "t1 performance pid=101 pkg=app.perf\n"
                            "t2 powersave pid=101 pkg=app.perf\n"
                            "t3 powersave pid=102 pkg=app.fast\n"},
                    Session{"offscreen_init_sends_init", descriptor(false, false),
                            [](Scenario& s) {
                              s.at(1).app("app.perf", 101);
                              // The configured word init reaches the script like any mode, with
                              // the current pid and package, unlike the start-up call with pid=-1
                              // and no package.
                              s.at(2).screen(false);
                            },
                            2, "t1 performance pid=101 pkg=app.perf\nt2 init pid=101 pkg=app.perf\n",
                            [](Device& d) {
                              ConfigText config;
                              config.offscreen = "init";
                              d.write(paths::kConfig, config.str());
                            }},
                    Session{"charging_with_pedestal_on", descriptor(false, true),
                            [](Scenario& s) {
                              s.at(1).app("app.perf", 101);
                              s.at(2).battery("Charging\n");
                              s.at(3).screen(false);  // charging wins over the dark screen
                              // Full is not charging, and the screen is still off since tick 3, so
                              // the mode falls to powersave rather than back to performance.
                              s.at(4).battery("Full\n");
                              s.at(5).screen(true);
                              // Blanks, tabs and line ends around the word are ignored.
                              s.at(6).battery(" \tCharging \r\n");
                              // The match is case-sensitive, so this ends pedestal.
                              s.at(7).battery("charging\n");
                              // A second line spoils the match; performance already holds from
                              // tick 7, so no t8 line is expected.
                              s.at(8).battery("Charging\nNot charging\n");
                            },
                            8,
                            "t1 performance pid=101 pkg=app.perf\n"
                            "t2 pedestal pid=101 pkg=app.perf\n"
                            "t4 powersave pid=101 pkg=app.perf\n"
                            "t5 performance pid=101 pkg=app.perf\n"
                            "t6 pedestal pid=101 pkg=app.perf\n"
                            "t7 performance pid=101 pkg=app.perf\n"},
                    Session{"charging_ignored_with_pedestal_off", descriptor(false, false),
                            [](Scenario& s) {
                              // The setup has the battery charging from the start, yet both calls
                              // follow the app and the screen alone.
                              s.at(1).app("app.perf", 101);
                              s.at(2).screen(false);
                            },
                            2, "t1 performance pid=101 pkg=app.perf\nt2 powersave pid=101 pkg=app.perf\n",
                            [](Device& d) { d.write(paths::kBattery, "Charging\n"); }},
                    // The file is never opened with the feature off.
                    Session{"no_battery_file_with_pedestal_off", descriptor(false, false),
                            [](Scenario& s) {
                              s.at(1).app("app.perf", 101);
                              s.at(2).screen(false);
                            },
                            2, "t1 performance pid=101 pkg=app.perf\nt2 powersave pid=101 pkg=app.perf\n",
                            [](Device& d) { d.remove(paths::kBattery); }}),
    RowName{});

// A missing battery file is fatal once pedestal is on. The test also pins the order within a tick:
// package and pid are published before the battery is read, and the script is called after it, so
// tick 1 leaves a publication but no performance call.
TEST_F(E2eTest, PedestalWithoutBatteryFileEndsTheFirstTickAfterItsPublication) {
  device().write(paths::kDescriptor, descriptor(false, true));
  device().remove(paths::kBattery);
  Scenario scenario;
  scenario.at(1).app("app.perf", 101);
  Launch launch;
  launch.watch_publication = true;
  const Result r = run(device(), scenario, launch);
  SCOPED_TRACE(r.report());
  EXPECT_TRUE(r.exit.exited_with(1));
  EXPECT_EQ(r.stderr_text, "Error: No such file or directory (os error 2)\n");
  EXPECT_EQ(r.ticks_begun(), 1);
  EXPECT_EQ(r.publication_writes, "pkg pid pkg pid");  // start-up, then tick 1
  EXPECT_EQ(r.calls_text(), kInitCall);
  expect_clean(r);
}

}  // namespace
}  // namespace quillon::e2e
