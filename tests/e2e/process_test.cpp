// The process frame seen from outside: arguments, unusable standard
// streams, and what the profile scripts get and leave behind.
#include <algorithm>
#include <csignal>

#include "e2e_test.h"

namespace quillon::e2e {
namespace {
using e2e::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest finds it by argument lookup

TEST_F(E2eTest, ArgumentsAreIgnored) {
  Scenario scenario;
  scenario.at(1).app("app.perf", 101);
  scenario.stop_after(2);
  Launch launch;
  launch.args = {"--help", "-c", "/data/other.json", "fast"};
  const Result r = run(device(), scenario, launch);
  SCOPED_TRACE(r.report());
  EXPECT_TRUE(r.exit.stopped());
  EXPECT_EQ(r.stderr_text, "");
  EXPECT_EQ(r.calls_text(), kInitCall + std::string("t1 performance pid=101 pkg=app.perf\n"));
  expect_clean(r);
}

// No handler: a terminating signal ends the daemon at once, without the
// "Error: " line.
TEST_F(E2eTest, TerminatingSignalEndsTheDaemonWithoutAMessage) {
  Scenario scenario;
  scenario.at(1).app("app.perf", 101);
  scenario.at(3).run("kill -TERM $PPID");
  scenario.stop_after(5);
  const Result r = run(device(), scenario);
  SCOPED_TRACE(r.report());
  EXPECT_EQ(r.exit.kind, Exit::Kind::kSignaled);
  EXPECT_EQ(r.exit.value, SIGTERM);
  EXPECT_EQ(r.stderr_text, "");
  EXPECT_EQ(r.ticks_begun(), 3);
  EXPECT_EQ(r.calls_text(), kInitCall + std::string("t1 performance pid=101 pkg=app.perf\n"));
  expect_clean(r);
}

// A parent that blocked or ignored signals before starting the daemon
// changes nothing: the daemon starts with an empty mask and every signal at
// its default but SIGPIPE, so SIGTERM still ends it, and what it starts
// inherits none of it.
TEST_F(E2eTest, SignalsBlockedOrIgnoredByTheParentAreReset) {
  const std::string seen = "/e2e/state/daemon.signals";
  Scenario scenario;
  scenario.at(1).app("app.perf", 101);
  scenario.at(2).app("app.game", 102).run("grep -E '^Sig(Blk|Ign):' /proc/$PPID/status > " + seen);
  scenario.at(3).run("kill -TERM $PPID");
  scenario.stop_after(5);
  Launch launch;
  launch.blocked_signals = {SIGTERM, SIGINT, SIGHUP};
  launch.ignored_signals = {SIGQUIT, SIGXFSZ};
  const Result r = run(device(), scenario, launch);
  SCOPED_TRACE(r.report());
  EXPECT_EQ(r.exit.kind, Exit::Kind::kSignaled) << r.exit.text();
  EXPECT_EQ(r.exit.value, SIGTERM);
  EXPECT_EQ(r.ticks_begun(), 3);
  // SIGPIPE (13) alone is ignored; nothing is blocked. (An emulator's own
  // signal state is not the daemon's.)
  if (device().binary().emulator.empty()) {
    EXPECT_EQ(device().read(seen), "SigBlk:\t0000000000000000\nSigIgn:\t0000000000001000\n");
  }
  EXPECT_EQ(r.calls_text(), kInitCall + std::string("t1 performance pid=101 pkg=app.perf\n"
                                                    "t2 performance pid=102 pkg=app.game\n"));
  expect_clean(r);  // the scripts' and the dumpsys runs' masks and dispositions
}

// A batch task preempts nobody when it wakes; what it starts is scheduled
// as usual, not as a batch task.
TEST_F(E2eTest, DaemonRunsAsABatchTaskAndWhatItStartsDoesNot) {
  device().write(paths::kDescriptor,
                 descriptor_with_entry("chrt -p $$ >> /e2e/state/script.policy; exec /e2e/bin/profile"));
  Scenario scenario;
  scenario.at(1)
      .app("app.perf", 101)
      .run("chrt -p $PPID > /e2e/state/daemon.policy; chrt -p $$ > /e2e/state/dumpsys.policy");
  scenario.stop_after(2);
  const Result r = run(device(), scenario);
  SCOPED_TRACE(r.report());
  EXPECT_TRUE(r.exit.stopped()) << r.exit.text();
  EXPECT_EQ(r.calls_text(), kInitCall + std::string("t1 performance pid=101 pkg=app.perf\n"));
  using testing::HasSubstr;
  EXPECT_THAT(device().read("/e2e/state/daemon.policy").value_or(""), HasSubstr("policy: SCHED_BATCH\n"));
  EXPECT_THAT(device().read("/e2e/state/dumpsys.policy").value_or(""), HasSubstr("policy: SCHED_OTHER\n"));
  EXPECT_EQ(occurrences(device().read("/e2e/state/script.policy").value_or(""), "policy: SCHED_OTHER\n"), 2);
  expect_clean(r);
}

struct Streams {
  std::string name;
  Stdio stdio;
  std::vector<std::string> targets;  // of descriptors 0, 1 and 2 in the script; empty: not checked
};

class StandardStreamsTest : public E2eTableTest<Streams> {};

// Closed descriptors are opened on /dev/null; failed writes of the retry
// messages change nothing, and the fatal end is still exit status 1.
TEST_P(StandardStreamsTest, UnusableStreamsChangeNothing) {
  const Streams& row = GetParam();
  Scenario scenario;
  scenario.at(1).app("app.perf", 101);
  scenario.at(2).edit_config(kBrokenConfig);  // ten retry messages, then the end
  Launch launch;
  launch.stdio = row.stdio;
  const Result r = run(device(), scenario, launch);
  SCOPED_TRACE(r.report());
  EXPECT_TRUE(r.exit.exited_with(1)) << r.exit.text();
  EXPECT_EQ(r.ticks_begun(), 2);
  EXPECT_EQ(r.calls_text(), kInitCall + std::string("t1 performance pid=101 pkg=app.perf\n"));
  for (const Call& call : r.calls) {
    ASSERT_EQ(call.fds.size(), 3u) << call.text();
    for (size_t fd = 0; fd < row.targets.size(); ++fd)
      EXPECT_THAT(call.fds[fd].second, testing::StartsWith(row.targets[fd])) << call.text() << " fd " << fd;
  }
  expect_clean(r);
}

INSTANTIATE_TEST_SUITE_P(
    E2e, StandardStreamsTest,
    testing::Values(Streams{"stderr_closed", Stdio::kStderrClosed, {"/dev/null", "", "/dev/null"}},
                    Streams{
                        "stderr_a_pipe_without_reader", Stdio::kStderrBrokenPipe, {"/dev/null", "", "pipe:"}},
                    Streams{"all_three_closed", Stdio::kAllClosed, {"/dev/null", "/dev/null", "/dev/null"}}),
    RowName{});

// A call in every tick, battery reads and reloads on the way: the scripts
// still get descriptors 0-2 only, finished ones are reaped within a tick or
// so, and the daemon holds no more descriptors than before.
TEST_F(E2eTest, ManyScriptCallsLeaveNoZombiesAndLeakNoDescriptors) {
  constexpr int kSwitches = 24;
  device().write(paths::kDescriptor, descriptor(true, true));
  Scenario scenario;
  std::string expected = kInitCall;
  for (int n = 1; n <= kSwitches; ++n) {
    const std::string pkg = n % 2 == 1 ? "app.perf" : "app.game";
    scenario.at(n).app(pkg, 1000 + n);
    expected +=
        "t" + std::to_string(n) + " performance pid=" + std::to_string(1000 + n) + " pkg=" + pkg + "\n";
  }
  scenario.at(5).edit_config(ConfigText{}.str());
  scenario.at(12).save_config_by_rename(ConfigText{}.str());
  scenario.stop_after(kSwitches + 4);
  const Result r = run(device(), scenario);
  SCOPED_TRACE(r.report());
  EXPECT_TRUE(r.exit.stopped()) << r.exit.text();
  EXPECT_EQ(r.stderr_text, "");
  EXPECT_EQ(r.calls_text(), expected);
  ASSERT_FALSE(r.ticks.empty());
  const auto most = std::max_element(r.ticks.begin(), r.ticks.end(),
                                     [](const Tick& a, const Tick& b) { return a.zombies < b.zombies; });
  EXPECT_LE(most->zombies, 2) << "in tick " << most->n;
  EXPECT_EQ(r.ticks.back().zombies, 0) << "four ticks after the last call";
  expect_clean(r);
}

// Without `exec`, the shell runs the entry as written: its words split by
// the shell, the mode last. The package travels in "pkg" only, so its
// shell syntax does nothing.
TEST_F(E2eTest, EntryReachesTheShellAsWrittenAndThePackageOnlyTheEnvironment) {
  const std::string pkg = "app.x;touch${IFS}/tmp/pwned;'\"$(id)";
  device().write(paths::kDescriptor, descriptor_with_entry("/e2e/bin/profile --flag 'two words'"));
  Scenario scenario;
  scenario.at(1).app(pkg, 4242);
  scenario.stop_after(1);
  const Result r = run(device(), scenario);
  SCOPED_TRACE(r.report());
  EXPECT_TRUE(r.exit.stopped());
  ASSERT_EQ(r.calls.size(), 2u);
  using testing::ElementsAre;
  EXPECT_THAT(r.calls[0].args, ElementsAre("--flag", "two words", "init"));
  EXPECT_THAT(r.calls[0].shell, ElementsAre("sh", "-c", "/e2e/bin/profile --flag 'two words' init"));
  EXPECT_THAT(r.calls[1].shell, ElementsAre("sh", "-c", "/e2e/bin/profile --flag 'two words' balance"));
  EXPECT_EQ(r.calls[1].pkg, pkg);
  EXPECT_EQ(r.calls[1].pid, "4242");
  EXPECT_FALSE(device().exists("/tmp/pwned"));
  expect_clean(r);
}

TEST_F(E2eTest, ScriptsThatNeverEndDoNotHoldUpLaterCalls) {
  device().write(paths::kDescriptor,
                 descriptor_with_entry("f() { /e2e/bin/profile \"$@\"; exec sleep 3600; }; f"));
  Scenario scenario;
  scenario.at(1).app("app.perf", 101);
  scenario.at(2).app("app.game", 102);
  scenario.at(3).app("app.fast", 103);
  scenario.stop_after(3);
  const Result r = run(device(), scenario);
  SCOPED_TRACE(r.report());
  EXPECT_TRUE(r.exit.stopped());
  EXPECT_EQ(r.calls_text(), kInitCall + std::string("t1 performance pid=101 pkg=app.perf\n"
                                                    "t2 performance pid=102 pkg=app.game\n"
                                                    "t3 fast pid=103 pkg=app.fast\n"));
  expect_clean(r);
}

}  // namespace
}  // namespace quillon::e2e
