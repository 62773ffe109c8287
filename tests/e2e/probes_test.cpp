// The probes' failures seen from outside: no dumpsys at all, and a dumpsys
// that never finishes.
#include <functional>

#include "e2e_test.h"

namespace quillon::e2e {
namespace {
using e2e::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest finds it by argument lookup

// The foreground probe fails silently; the screen probe's failure is fatal
// before the tick publishes anything.
TEST_F(E2eTest, DumpsysMissingEndsTheFirstTickBeforeItsPublication) {
  if (spawn_failures_hidden()) GTEST_SKIP() << kSpawnFailuresHidden;
  device().remove(paths::kDumpsys);
  Launch launch;
  launch.watch_publication = true;
  const Result r = run(device(), Scenario{}, launch);
  SCOPED_TRACE(r.report());
  EXPECT_TRUE(r.exit.exited_with(1)) << r.exit.text();
  EXPECT_EQ(r.stderr_text, "Error: No such file or directory (os error 2)\n");
  EXPECT_EQ(r.publication_writes, "pkg pid");  // start-up's only
  EXPECT_EQ(r.calls_text(), kInitCall);
  expect_clean(r);
}

// Both pipes are read at once: a tool that fills its standard error before
// it writes its answer does not stall, and its answer counts.
TEST_F(E2eTest, DumpsysFillingItsErrorPipeFirstIsStillRead) {
  device().write(paths::kDescriptor, descriptor(false, false));
  Scenario scenario;
  scenario.at(1).app("app.perf", 101);
  scenario.at(2).app("app.fast", 102).run("yes x | head -c 300000 >&9");
  scenario.stop_after(3);
  const Result r = run(device(), scenario);
  SCOPED_TRACE(r.report());
  EXPECT_TRUE(r.exit.stopped()) << r.exit.text();
  EXPECT_EQ(r.calls_text(), kInitCall + std::string("t1 performance pid=101 pkg=app.perf\n"
                                                    "t2 fast pid=102 pkg=app.fast\n"));
  EXPECT_LT(r.seconds_between_ticks(2, 3), 10.0);
  expect_clean(r);
}

// Ill-formed UTF-8 in the tool's output becomes U+FFFD, in the script's
// "pkg" and in the publication alike.
TEST_F(E2eTest, IllFormedUtf8FromDumpsysIsReplaced) {
  Scenario scenario;
  scenario.at(1).app("app.\xff\xfe", 55);
  scenario.stop_after(2);
  const Result r = run(device(), scenario);
  SCOPED_TRACE(r.report());
  EXPECT_TRUE(r.exit.stopped());
  const std::string replaced = "app.\xef\xbf\xbd\xef\xbf\xbd";
  EXPECT_EQ(r.calls_text(), kInitCall + ("t1 balance pid=55 pkg=" + replaced + "\n"));
  EXPECT_EQ(r.published.at(2), (Publication{replaced, "55"}));
  expect_clean(r);
}

struct Hang {
  std::string name;
  std::function<void(Scenario&)> hang;  // in tick 2
  std::string calls;
  std::function<void(Device&)> check = [](Device&) {};
};

// Written by the grandchild's tick-3 check: whether it still runs.
constexpr std::string_view kGrandchild = "/e2e/state/grandchild";

class HungDumpsysTest : public E2eTableTest<Hang> {};

// One bound of 30 seconds of real time covers the whole run of dumpsys: its
// pipes and the wait for it. At the bound the daemon takes what the pipes
// hold, kills the tool's whole process group and goes on with what it has.
// Real speed: the bound is on the real clock.
TEST_P(HungDumpsysTest, IsGivenUpOnAndTheDaemonGoesOn) {
  const Hang& row = GetParam();
  device().write(paths::kDescriptor, descriptor(false, false));
  Scenario scenario;
  scenario.at(1).app("app.perf", 101);
  row.hang(scenario);
  scenario.at(3).screen(true);
  scenario.stop_after(3);
  Launch launch;
  launch.real_speed = true;
  launch.timeout = std::chrono::seconds(120);
  const Result r = run(device(), scenario, launch);
  SCOPED_TRACE(r.report());
  EXPECT_TRUE(r.exit.stopped()) << r.exit.text();
  EXPECT_EQ(r.stderr_text, "");
  EXPECT_EQ(r.calls_text(), kInitCall + std::string("t1 performance pid=101 pkg=app.perf\n") + row.calls);
  EXPECT_THAT(r.seconds_between_ticks(2, 3), testing::AllOf(testing::Ge(30.0), testing::Le(40.0)));
  row.check(device());
  expect_clean(r);
}

INSTANTIATE_TEST_SUITE_P(
    E2e, HungDumpsysTest,
    testing::Values(
        // The answer is complete before the hang, so it counts.
        Hang{"visible_apps_hangs_after_answering",
             [](Scenario& s) {
               s.at(2).app("app.fast", 102);
               s.at(2).after_apps = "exec sleep 3600";
             },
             "t2 fast pid=102 pkg=app.fast\n"},
        // Both pipes end, but the tool does not: the wait for it is bounded too.
        Hang{"visible_apps_closes_its_output_and_sleeps",
             [](Scenario& s) {
               s.at(2).app("app.fast", 102);
               s.at(2).after_apps = "exec >&- 9>&-; exec sleep 3600";
             },
             "t2 fast pid=102 pkg=app.fast\n"},
        // Nothing written, and a child keeps the output pipe open after the
        // tool has gone: screen off. The child goes with the tool's group.
        Hang{"policy_hangs_silently_in_a_grandchild",
             [](Scenario& s) {
               s.at(2).policy = "";
               s.at(2).after_policy = "sleep 3600 & echo $! > " + std::string(kGrandchild) + "; wait";
               s.at(3).run("read -r g < " + std::string(kGrandchild) +
                           "; stat=; read -r stat < /proc/$g/stat 2> /dev/null; case \"${stat##*) }\" in '' "
                           "| Z*) echo gone ;; *) echo running ;; esac > " +
                           std::string(kGrandchild) + ".state");
             },
             "t2 powersave pid=101 pkg=app.perf\nt3 performance pid=101 pkg=app.perf\n",
             [](Device& d) { EXPECT_EQ(d.read(std::string(kGrandchild) + ".state"), "gone\n"); }},
        // The daemon itself is stopped for longer than the bound, and the
        // whole answer (other windows first, some 30 kB) waits in the pipe
        // when it goes on: it is taken, not dropped.
        Hang{"daemon_stopped_past_the_bound_with_the_answer_waiting",
             [](Scenario& s) {
               s.at(2).apps = repeated("    mDrawState=HAS_DRAWN mLastTitle=com.example.Window\n", 500) +
                              visible_apps_output("app.fast", "102");
               s.at(2).run("kill -STOP $PPID; (sleep 32; kill -CONT $PPID) 9>&- &");
             },
             "t2 fast pid=102 pkg=app.fast\n"}),
    RowName{});

}  // namespace
}  // namespace quillon::e2e
