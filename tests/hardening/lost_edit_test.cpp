// An edit saved while the daemon is between its read of the watch's events
// (tick step 1) and the renewal of the watch (step 2) raises its events on
// the instance that the renewal releases. It must still be loaded, in the
// next tick. The window is widened from outside: the reload of a large file
// takes long to parse, and the edit is made as soon as the daemon has read
// that file.
#include "device_agent.h"
#include "fault_fixture.h"

namespace quillon::hardening {
namespace {

using e2e::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest finds it by argument lookup
using namespace e2e;

// app.perf as fast, behind 300,000 other packages (about 8 MB): the parse
// of it takes far longer than the agent needs to save an edit.
std::string large_config_with_perf_fast() {
  ConfigText config;
  config.performance = {"app.game"};
  config.fast = {"app.fast", "app.perf"};
  config.powersave.reserve(300'000);
  for (int i = 0; i < 300'000; ++i) config.powersave.push_back("com.example.filler" + std::to_string(i));
  return config.str();
}

TEST_F(FaultTest, EditSavedWhileTheReloadParsesIsLoadedInTheNextTick) {
  ConfigText small;
  small.performance = {"app.game"};
  small.balance = {"app.perf"};
  Scenario scenario;
  scenario.at(1).app("app.perf", 101);
  scenario.at(3).edit_config(large_config_with_perf_fast());
  scenario.stop_after(6);
  const std::string config = device().host_path(paths::kConfig);
  bool saved = false;
  DaemonRun running(device(), scenario, {});
  DeviceAgent agent(device(), [&](const AgentEvent& e) {
    if (e.kind != AgentEvent::Kind::config_read || e.tick != 3 || saved) return;
    saved = true;
    write_in_place(config, small.str());
  });
  const Result r = running.finish();
  EXPECT_EQ(agent.stop(), "");
  SCOPED_TRACE(r.report());
  EXPECT_TRUE(r.exit.stopped()) << r.exit.text();
  EXPECT_EQ(r.stderr_text, "");
  EXPECT_TRUE(saved);
  // Tick 4 decides by the large file it read, tick 5 by the edit.
  EXPECT_EQ(r.calls_text(), kInitCall + std::string("t1 performance pid=101 pkg=app.perf\n"
                                                    "t4 fast pid=101 pkg=app.perf\n"
                                                    "t5 balance pid=101 pkg=app.perf\n"));
  expect_clean(r);
}

}  // namespace
}  // namespace quillon::hardening
