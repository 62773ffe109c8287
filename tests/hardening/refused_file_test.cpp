// The configuration replaced, while the daemon runs, by something that is no
// regular file or is far too large to be one: a FIFO, a link to a device
// that never ends, a sparse file of gigabytes. Each is refused before a
// byte of it is read, as a failed read of the reload that retries; the
// daemon neither blocks nor grows, and takes the file once it is fixed. A
// link to a regular file is a file like any other. (At start-up the same
// files end the daemon: rows of the e2e start-up table.)
#include <iostream>

#include "device_agent.h"
#include "fault_fixture.h"
#include "support/sanitizers.h"

namespace quillon::hardening {
namespace {

using e2e::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest finds it by argument lookup
using namespace e2e;

// app.perf moved from performance to fast.
std::string perf_is_fast() {
  ConfigText config;
  config.performance = {"app.game"};
  config.fast = {"app.fast", "app.perf"};
  return config.str();
}

const std::string kConfig(paths::kConfig);

struct Refused {
  std::string name;
  std::string shell;  // run in tick 3: the next tick's reload meets it
  bool retries = true;
};

class RefusedFileTest : public FaultTest, public testing::WithParamInterface<Refused> {};

// The fix lands after the second message, so a third may come before the
// daemon reads it.
TEST_P(RefusedFileTest, IsAFailedReadUntilFixedAndCostsNoMemory) {
  const Refused& row = GetParam();
  device().write("/data/other.toml", perf_is_fast());
  Scenario scenario;
  scenario.at(1).app("app.perf", 101);
  scenario.at(3).run(row.shell);
  scenario.stop_after(6);
  Launch launch;
  // A regression then ends in a failed allocation here, not in the
  // machine's OOM killer. (Neither AddressSanitizer nor a user-mode
  // emulator can run under such a limit.)
  if (!quillon::build_info::kAddressSanitizer && device().binary().emulator.empty())
    launch.address_space_limit = uint64_t{1} << 30;
  DaemonRun running(device(), scenario, launch);
  DeviceAgent agent(device(), [&](const AgentEvent& e) {
    if (e.kind == AgentEvent::Kind::stderr_grew && e.tick == 3 && e.count == 2)
      write_by_rename(device().host_path(kConfig), device().host_path("/data/fixed.toml"), perf_is_fast());
  });
  const Result r = running.finish();
  EXPECT_EQ(agent.stop(), "");
  SCOPED_TRACE(r.report());
  EXPECT_TRUE(r.exit.stopped()) << r.exit.text();
  const int messages = occurrences(r.stderr_text, kReadRetry);
  if (row.retries) {
    EXPECT_THAT(messages, testing::AllOf(testing::Ge(2), testing::Le(3)));
  } else {
    EXPECT_EQ(messages, 0);
  }
  EXPECT_EQ(r.stderr_text, repeated(kReadRetry, messages));
  EXPECT_EQ(r.calls_text(),
            kInitCall + std::string("t1 performance pid=101 pkg=app.perf\nt4 fast pid=101 pkg=app.perf\n"));

  std::map<int, MemorySample> memory = memory_by_tick(device());
  ASSERT_TRUE(memory.contains(2) && memory.contains(6));
  std::cout << "VmHWM " << memory[2].hwm << " kB before, " << memory[6].hwm << " kB after (" << row.name
            << ")\n";
  RecordProperty("VmHWM_before_kB", std::to_string(memory[2].hwm));
  RecordProperty("VmHWM_after_kB", std::to_string(memory[6].hwm));
  if (!quillon::build_info::kAddressSanitizer) {
    EXPECT_LE(memory[6].hwm - memory[2].hwm, 2048);
  }
  expect_clean(r);
}

INSTANTIATE_TEST_SUITE_P(Hardening, RefusedFileTest,
                         testing::Values(Refused{"fifo", "rm " + kConfig + " && mkfifo " + kConfig},
                                         Refused{"link_to_dev_zero", "ln -sf /dev/zero " + kConfig},
                                         Refused{"link_to_dev_urandom", "ln -sf /dev/urandom " + kConfig},
                                         Refused{"sparse_file_of_2_gib", "truncate -s 2G " + kConfig},
                                         Refused{"link_to_a_regular_file",
                                                 "ln -sf /data/other.toml " + kConfig, false}),
                         RowName{});

}  // namespace
}  // namespace quillon::hardening
