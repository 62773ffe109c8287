// Faults injected end to end, each with its outcome: a dumpsys that dies by
// a signal half-way through its answer or writes megabytes, the
// configuration emptied and written back in two steps while the daemon
// reads it, the battery status file or the publication directory vanishing
// under a running daemon. (A hung dumpsys, an editor's rename, a removed and
// restored configuration and files planted in the publication directory
// are e2e cases already.)
#include <functional>
#include <map>

#include "device_agent.h"
#include "fault_fixture.h"
#include "probes/run_tool.h"
#include "support/sanitizers.h"

namespace quillon::hardening {
namespace {

using e2e::PrintTo;   // NOLINT(misc-unused-using-decls): GoogleTest finds it by argument lookup
using namespace e2e;  // the harness's vocabulary: Scenario, TickScript, Result, paths...

constexpr size_t kMegabytes = 8 << 20;

// The standard answer for app.fast, cut in the middle of its package line.
std::string cut_in_package_line() {
  const std::string whole = visible_apps_output("app.fast", "103");
  const std::string marker = "package=app.fa";
  return whole.substr(0, whole.rfind(marker) + marker.size());
}

struct DumpsysFault {
  std::string name;
  std::function<void(Scenario&)> script;  // the fault in tick 3
  std::string calls;                      // from tick 2 on
  std::string hook_call = {}, hook = {};  // a hook of tick 3, if any
};

class DumpsysFaultTest : public FaultTest, public testing::WithParamInterface<DumpsysFault> {};

// Whatever the tool wrote before it ended is its answer; its end by a
// signal counts for nothing. A flood is read through, on standard error as
// on standard output, and the tick goes on at once.
TEST_P(DumpsysFaultTest, AnswerUsedAsFarAsItWentAndTheDaemonGoesOn) {
  const DumpsysFault& row = GetParam();
  Scenario scenario;
  scenario.at(1).app("app.perf", 101);
  row.script(scenario);
  scenario.stop_after(6);
  if (!row.hook.empty()) before(3, row.hook_call, row.hook);
  const e2e::Result r = run(device(), scenario);
  SCOPED_TRACE(r.report());
  EXPECT_TRUE(r.exit.stopped()) << r.exit.text();
  EXPECT_EQ(r.stderr_text, "");
  EXPECT_EQ(r.calls_text(), kInitCall + std::string("t1 performance pid=101 pkg=app.perf\n") + row.calls);
  EXPECT_LT(r.seconds_between_ticks(3, 4), 10.0) << "the tick waited for the tool's time limit";
  expect_clean(r);
}

INSTANTIATE_TEST_SUITE_P(
    Hardening, DumpsysFaultTest,
    testing::Values(
        // The last "package=" is the cut one: its name as far as it went.
        DumpsysFault{"visible_apps_killed_half_way",
                     [](Scenario& s) {
                       s.at(3).apps = cut_in_package_line();
                       s.at(3).after_apps = "kill -KILL $$";
                       s.at(4).app("app.fast", 103);
                     },
                     "t3 balance pid=103 pkg=app.fa\nt4 fast pid=103 pkg=app.fast\n"},
        DumpsysFault{"visible_apps_killed_before_a_word",
                     [](Scenario& s) {
                       s.at(3).apps = "";
                       s.at(3).after_apps = "kill -KILL $$";
                       s.at(4).app("app.perf", 104);
                     },
                     "t3 balance pid=0 pkg=\nt4 performance pid=104 pkg=app.perf\n"},
        // Terminated right after the marker: the screen is on all the same.
        DumpsysFault{"policy_terminated_after_the_marker",
                     [](Scenario& s) {
                       s.at(2).screen(false);
                       const std::string lit = policy_output(true);
                       s.at(3).policy = lit.substr(0, lit.find("SCREEN_STATE_ON") + 15);
                       s.at(3).after_policy = "kill -TERM $$";
                     },
                     "t2 powersave pid=101 pkg=app.perf\nt3 performance pid=101 pkg=app.perf\n"},
        DumpsysFault{"visible_apps_megabytes_before_the_answer",
                     [](Scenario& s) {
                       s.at(3).apps = filler(kMegabytes) + visible_apps_output("app.fast", "103");
                       s.at(4).app("app.fast", 103);
                     },
                     "t3 fast pid=103 pkg=app.fast\n"},
        // Not UTF-8 either: the lossy copy is made of all of it.
        DumpsysFault{"policy_megabytes_of_bad_text_before_the_marker",
                     [](Scenario& s) {
                       s.at(3).policy = filler(kMegabytes, true) + policy_output(false);
                       s.at(4).screen(true);
                     },
                     "t3 powersave pid=101 pkg=app.perf\nt4 performance pid=101 pkg=app.perf\n"},
        // A tool that floods the pipe nobody looks at must not stall the one
        // that matters.
        DumpsysFault{"visible_apps_megabytes_on_stderr", [](Scenario& s) { s.at(3).app("app.fast", 103); },
                     "t3 fast pid=103 pkg=app.fast\n", "visible-apps", "head -c 8388608 /dev/zero >&2"}),
    RowName{});

struct BigAnswer {
  std::string name;
  std::function<void(Scenario&)> script;  // megabytes in tick 3
};

class BigAnswerTest : public FaultTest, public testing::WithParamInterface<BigAnswer> {};

// The buffers that held megabytes of one unusual answer (and of its lossy
// copy) are given back once ordinary answers have followed for a while: two
// windows of runs at most, not weeks.
TEST_P(BigAnswerTest, LeavesNoMemoryHeldOnceAnswersAreSmallAgain) {
  constexpr int kLater = 3 + 2 * static_cast<int>(ToolBuffer::kWindowRuns);
  Scenario scenario;
  scenario.at(1).app("app.perf", 101);
  GetParam().script(scenario);
  scenario.stop_after(kLater);
  const e2e::Result r = run(device(), scenario);
  SCOPED_TRACE(r.report());
  ASSERT_TRUE(r.exit.stopped()) << r.exit.text();
  std::map<int, MemorySample> memory = memory_by_tick(device());
  ASSERT_TRUE(memory.contains(2) && memory.contains(kLater));
  const long before = memory[2].anon, after = memory[4].anon, later = memory[kLater].anon;
  if (quillon::build_info::kAddressSanitizer) {
    GTEST_SKIP() << "AddressSanitizer holds freed memory back by design; RssAnon " << before << " -> "
                 << later << " kB";
  }
  EXPECT_LE(later - before, 1024) << "RssAnon " << before << " kB before the big answer, " << after
                                  << " kB after it, " << later << " kB at tick " << kLater;
}

INSTANTIATE_TEST_SUITE_P(Hardening, BigAnswerTest,
                         testing::Values(BigAnswer{"visible_apps",
                                                   [](Scenario& s) {
                                                     s.at(3).apps = filler(kMegabytes) +
                                                                    visible_apps_output("app.fast", "103");
                                                     s.at(4).app("app.fast", 103);
                                                   }},
                                         BigAnswer{"policy_not_utf8",
                                                   [](Scenario& s) {
                                                     s.at(3).policy =
                                                         filler(kMegabytes, true) + policy_output(false);
                                                     s.at(4).screen(true);
                                                   }}),
                         RowName{});

// A reload keeps the new table and gives back the parse's scratch: the
// file's text and the TOML document, about as much again as the table,
// would otherwise stay resident until the next reload. The packages are
// few enough that every block of the parse is on the heap.
TEST_F(FaultTest, AReloadLeavesOnlyTheNewTableResident) {
  constexpr int kPackages = 2000;
  constexpr long kTableKb = kPackages * 36 / 1024;  // what the table takes, per the parse benchmark
  ConfigText many;
  for (int n = 0; n < kPackages; ++n) many.balance.push_back("com.example.package" + std::to_string(n));
  Scenario scenario;
  scenario.at(1).app("app.perf", 101);
  scenario.at(3).edit_config(many.str());
  scenario.stop_after(6);
  const e2e::Result r = run(device(), scenario);
  SCOPED_TRACE(r.report());
  ASSERT_TRUE(r.exit.stopped()) << r.exit.text();
  std::map<int, MemorySample> memory = memory_by_tick(device());
  ASSERT_TRUE(memory.contains(2) && memory.contains(6));
  const long grown = memory[6].anon - memory[2].anon;
  if (quillon::build_info::kAddressSanitizer) {
    GTEST_SKIP() << "AddressSanitizer holds freed memory back by design; RssAnon grew by " << grown << " kB";
  }
  EXPECT_LE(grown, kTableKb + 16) << "RssAnon " << memory[2].anon << " kB before the reload, "
                                  << memory[6].anon << " kB after it; the table takes about " << kTableKb
                                  << " kB";
}

// An editor that empties the file and writes it back in two steps, the
// daemon reading it at each stage: the empty and the half file fail to
// parse (one retry each), the whole one is taken, and it decides that tick.
TEST_F(FaultTest, ConfigurationEmptiedThenWrittenInTwoStepsIsTakenWhole) {
  ConfigText fast_perf;
  fast_perf.performance = {"app.game"};
  fast_perf.fast = {"app.fast", "app.perf"};
  const std::string text = fast_perf.str();
  const size_t cut = text.find("[balance]");
  Scenario scenario;
  scenario.at(1).app("app.perf", 101);
  scenario.at(3).run(": > " + std::string(paths::kConfig));
  scenario.stop_after(5);

  const std::string config = device().host_path(paths::kConfig);
  int written = 0;
  DaemonRun running(device(), scenario, {});
  DeviceAgent agent(device(), [&](const AgentEvent& e) {
    if (e.kind != AgentEvent::Kind::config_read || e.tick != 3 || written == 2) return;
    write_in_place(config, written++ == 0 ? text.substr(0, cut) : text.substr(cut), true);
  });
  const e2e::Result r = running.finish();
  EXPECT_EQ(agent.stop(), "");
  SCOPED_TRACE(r.report());
  EXPECT_TRUE(r.exit.stopped()) << r.exit.text();
  // Two, unless the agent was slower than a retry.
  const int messages = occurrences(r.stderr_text, kParseRetry);
  EXPECT_THAT(messages, testing::AllOf(testing::Ge(2), testing::Le(3)));
  EXPECT_EQ(r.stderr_text, repeated(kParseRetry, messages));
  EXPECT_EQ(device().read(paths::kConfig), text);
  EXPECT_EQ(r.calls_text(),
            kInitCall + std::string("t1 performance pid=101 pkg=app.perf\nt4 fast pid=101 pkg=app.perf\n"));
  expect_clean(r);
}

struct Vanishing {
  std::string name;
  std::string shell;  // run in tick 3, before its probes answer
  std::string error;
  bool publishes_in_tick_3 = true;
};

class VanishingFileTest : public FaultTest, public testing::WithParamInterface<Vanishing> {};

// Fatal in tick 3 at the step that needs the file: the battery after the
// tick's publication, the publication before the tick's decision. What was
// written stays as written; nothing is made again.
TEST_P(VanishingFileTest, EndsTheDaemonAtTheStepThatNeedsIt) {
  const Vanishing& row = GetParam();
  device().write(paths::kDescriptor, descriptor(false, true));
  Scenario scenario;
  scenario.at(1).app("app.perf", 101);
  scenario.at(2).app("app.fast", 102).battery("Charging\n");
  scenario.at(3).app("app.game", 103).run(row.shell);
  scenario.stop_after(5);
  Launch launch;
  launch.watch_publication = true;
  const e2e::Result r = run(device(), scenario, launch);
  SCOPED_TRACE(r.report());
  EXPECT_TRUE(r.exit.exited_with(1)) << r.exit.text();
  EXPECT_EQ(r.stderr_text, row.error);
  EXPECT_EQ(r.ticks_begun(), 3);
  EXPECT_EQ(r.calls_text(), kInitCall + std::string("t1 performance pid=101 pkg=app.perf\n"
                                                    "t2 pedestal pid=102 pkg=app.fast\n"));
  EXPECT_EQ(r.publication_writes, repeated("pkg pid ", row.publishes_in_tick_3 ? 4 : 3)
                                      .substr(0, (row.publishes_in_tick_3 ? 4 : 3) * 8 - 1));
  if (row.publishes_in_tick_3) {
    EXPECT_EQ(device().read(paths::kPublishedPkg), "app.fast");
    EXPECT_EQ(device().read(paths::kPublishedPid), "102");
  } else {
    EXPECT_FALSE(device().exists(paths::kPublicationDir)) << "the publication directory was made again";
  }
  expect_clean(r);
}

INSTANTIATE_TEST_SUITE_P(
    Hardening, VanishingFileTest,
    testing::Values(Vanishing{"battery_status_removed", "rm " + std::string(paths::kBattery),
                              "Error: No such file or directory (os error 2)\n"},
                    Vanishing{
                        "battery_status_replaced_by_a_directory",
                        "rm " + std::string(paths::kBattery) + " && mkdir " + std::string(paths::kBattery),
                        "Error: Is a directory (os error 21)\n"},
                    Vanishing{"publication_directory_removed", "rm -r " + std::string(paths::kPublicationDir),
                              "Error: No such file or directory (os error 2)\n", false}),
    RowName{});

}  // namespace
}  // namespace quillon::hardening
