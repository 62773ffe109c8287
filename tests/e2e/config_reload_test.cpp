// Live reload of config.toml: edits in place and by rename, invalid edits
// that are fixed or not, the file removed with and without an event.
#include <fcntl.h>

#include <chrono>
#include <functional>

#include "base/unique_fd.h"
#include "e2e_test.h"

namespace quillon::e2e {
namespace {
using e2e::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest finds it by argument lookup

// app.perf moved from performance to fast.
std::string perf_is_fast() {
  ConfigText config;
  config.performance = {"app.game"};
  config.fast = {"app.fast", "app.perf"};
  return config.str();
}

// A session with app.perf in front from tick 1; strict off, so that every
// call after the first comes from a changed configuration.
Scenario perf_session(int last_tick) {
  Scenario scenario;
  scenario.at(1).app("app.perf", 101);
  scenario.stop_after(last_tick);
  return scenario;
}

constexpr const char* kPerfThenFast = "t1 performance pid=101 pkg=app.perf\nt4 fast pid=101 pkg=app.perf\n";

class ConfigReloadTest : public E2eTest {
 protected:
  void SetUp() override {
    E2eTest::SetUp();
    if (!IsSkipped()) device().write(paths::kDescriptor, descriptor(false, false));
  }
};

// An edit made during tick 3 is met at the start of tick 4 and decides it.
TEST_F(ConfigReloadTest, ValidEditTakesEffectInTheTickThatSeesIt) {
  Scenario scenario = perf_session(5);
  scenario.at(3).edit_config(perf_is_fast());
  const Result r = run(device(), scenario);
  SCOPED_TRACE(r.report());
  EXPECT_TRUE(r.exit.stopped());
  EXPECT_EQ(r.stderr_text, "");
  EXPECT_EQ(r.calls_text(), kInitCall + std::string(kPerfThenFast));
  expect_clean(r);
}

// The watch follows the path to the new file: a later edit in place counts too.
TEST_F(ConfigReloadTest, EditorStyleSaveByRenameIsTakenAndFollowed) {
  Scenario scenario = perf_session(6);
  scenario.at(3).save_config_by_rename(perf_is_fast());
  ConfigText saving;
  saving.powersave = {"app.perf"};
  saving.performance = {"app.game"};
  scenario.at(5).edit_config(saving.str());
  const Result r = run(device(), scenario);
  SCOPED_TRACE(r.report());
  EXPECT_TRUE(r.exit.stopped());
  EXPECT_EQ(r.stderr_text, "");
  EXPECT_EQ(r.calls_text(), kInitCall + std::string(kPerfThenFast) + "t6 powersave pid=101 pkg=app.perf\n");
  expect_clean(r);
}

// With a second link the file's inode lives on, so its removal raises no
// event: the renewal of the watch is the first to miss the file, and
// retries once a second, doing nothing else, until it is back. Real speed,
// to see the pace.
TEST_F(ConfigReloadTest, FileRemovedWithoutAnEventStallsTheTickUntilRestored) {
  const std::string keep = "/data/config.keep";
  Scenario scenario = perf_session(5);
  scenario.at(3).run("ln " + std::string(paths::kConfig) + " " + keep + " && rm " +
                     std::string(paths::kConfig));
  scenario.at(4).app("app.fast", 104);
  Launch launch;
  launch.real_speed = true;
  launch.watch_publication = true;
  DaemonRun running(device(), scenario, launch);
  ASSERT_TRUE(running.wait_for_stderr(kWatchRetry, 1));
  const auto first = std::chrono::steady_clock::now();
  ASSERT_TRUE(running.wait_for_stderr(kWatchRetry, 3));
  const std::chrono::duration<double> two_retries = std::chrono::steady_clock::now() - first;
  EXPECT_EQ(running.ticks_begun(), 3);
  EXPECT_EQ(running.publication_writes(),
            repeated("pkg pid ", 4).substr(0, 4 * 8 - 1));  // start-up, ticks 1-3
  device().make_hard_link(keep, paths::kConfig);
  const Result r = running.finish();
  SCOPED_TRACE(r.report());
  EXPECT_TRUE(r.exit.stopped());
  EXPECT_THAT(two_retries.count(), testing::AllOf(testing::Ge(1.5), testing::Le(3.5)));
  const int messages = occurrences(r.stderr_text, kWatchRetry);
  EXPECT_THAT(messages, testing::AllOf(testing::Ge(3), testing::Le(4)));
  EXPECT_EQ(r.stderr_text, repeated(kWatchRetry, messages));
  EXPECT_EQ(r.calls_text(),
            kInitCall + std::string("t1 performance pid=101 pkg=app.perf\nt4 fast pid=104 pkg=app.fast\n"));
  expect_clean(r);
}

// Unlinked while an editor holds it open: no event, so the renewal is the
// first to miss the file. Recreated with new content, it is loaded in the
// tick after the watch is back, although no event announced it.
TEST_F(ConfigReloadTest, FileRecreatedWhileTheWatchRetriedIsLoadedOnceTheWatchIsBack) {
  const UniqueFd editor(::open(device().host_path(paths::kConfig).c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(editor.valid());
  Scenario scenario = perf_session(6);
  scenario.at(3).run("rm " + std::string(paths::kConfig));
  DaemonRun running(device(), scenario, {});
  ASSERT_TRUE(running.wait_for_stderr(kWatchRetry, 2));
  EXPECT_EQ(running.ticks_begun(), 3);
  device().replace(paths::kConfig, perf_is_fast());
  const Result r = running.finish();
  SCOPED_TRACE(r.report());
  EXPECT_TRUE(r.exit.stopped());
  const int messages = occurrences(r.stderr_text, kWatchRetry);
  EXPECT_THAT(messages, testing::AllOf(testing::Ge(2), testing::Le(3)));
  EXPECT_EQ(r.stderr_text, repeated(kWatchRetry, messages));
  // Tick 4 waited for the watch and decided by the old file; tick 5 reloaded.
  EXPECT_EQ(r.calls_text(),
            kInitCall + std::string("t1 performance pid=101 pkg=app.perf\nt5 fast pid=101 pkg=app.perf\n"));
  expect_clean(r);
}

struct FixedLater {
  std::string name;
  std::function<void(TickScript&)> change;  // in tick 3
  std::string_view message;
  int messages_before_fix;
};

class ReloadRetriesTest : public E2eTableTest<FixedLater> {
 protected:
  void SetUp() override {
    E2eTableTest::SetUp();
    if (!IsSkipped()) device().write(paths::kDescriptor, descriptor(false, false));
  }
};

// While the reload retries, nothing else runs: no probe, no decision. The
// fix lands between two attempts, so one more message may come before it
// is read.
TEST_P(ReloadRetriesTest, UntilTheFixIsTaken) {
  const FixedLater& row = GetParam();
  Scenario scenario = perf_session(5);
  row.change(scenario.at(3));
  DaemonRun running(device(), scenario, {});
  ASSERT_TRUE(running.wait_for_stderr(row.message, row.messages_before_fix));
  EXPECT_EQ(running.ticks_begun(), 3);
  device().replace(paths::kConfig, perf_is_fast());
  const Result r = running.finish();
  SCOPED_TRACE(r.report());
  EXPECT_TRUE(r.exit.stopped());
  const int messages = occurrences(r.stderr_text, row.message);
  EXPECT_THAT(messages,
              testing::AllOf(testing::Ge(row.messages_before_fix), testing::Le(row.messages_before_fix + 1)));
  EXPECT_EQ(r.stderr_text, repeated(row.message, messages));
  EXPECT_EQ(r.calls_text(), kInitCall + std::string(kPerfThenFast));
  expect_clean(r);
}

INSTANTIATE_TEST_SUITE_P(
    E2e, ReloadRetriesTest,
    testing::Values(FixedLater{"invalid_edit_fixed_a_few_seconds_later",
                               [](TickScript& tick) { tick.edit_config(kBrokenConfig); }, kParseRetry, 3},
                    // The watch reports the removal: a reload begins.
                    FixedLater{"file_removed_then_restored",
                               [](TickScript& tick) { tick.run("rm " + std::string(paths::kConfig)); },
                               kReadRetry, 2}),
    RowName{});

struct GivingUp {
  std::string name;
  std::function<void(TickScript&)> change;  // in tick 3
  std::string_view message;
  bool real_speed = false;
};

class ReloadGivesUpTest : public E2eTableTest<GivingUp> {};

// Eleven failed attempts, ten messages a second apart, then the end; no
// tick runs meanwhile.
TEST_P(ReloadGivesUpTest, AfterTenRetries) {
  const GivingUp& row = GetParam();
  Scenario scenario = perf_session(8);
  row.change(scenario.at(3));
  Launch launch;
  launch.real_speed = row.real_speed;
  const Result r = run(device(), scenario, launch);
  SCOPED_TRACE(r.report());
  EXPECT_TRUE(r.exit.exited_with(1)) << r.exit.text();
  EXPECT_EQ(r.stderr_text, repeated(row.message, 10) + "Error: To many retries!\n");
  EXPECT_EQ(r.ticks_begun(), 3);
  EXPECT_EQ(r.calls_text(), kInitCall + std::string("t1 performance pid=101 pkg=app.perf\n"));
  // From tick 3: the rest of it, the second of sleep, then ten more.
  if (row.real_speed) {
    EXPECT_THAT(r.seconds_from_tick_to_exit(3), testing::AllOf(testing::Ge(10.5), testing::Le(13.5)));
  }
  expect_clean(r);
}

INSTANTIATE_TEST_SUITE_P(
    E2e, ReloadGivesUpTest,
    testing::Values(GivingUp{"edit_stays_invalid", [](TickScript& tick) { tick.edit_config(kBrokenConfig); },
                             kParseRetry, true},
                    GivingUp{"file_removed_for_good",
                             [](TickScript& tick) { tick.run("rm " + std::string(paths::kConfig)); },
                             kReadRetry}),
    RowName{});

}  // namespace
}  // namespace quillon::e2e
