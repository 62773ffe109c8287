// The daemon under a tight address-space limit (RLIMIT_AS, as a phone's
// memory-constrained service might run it): an answer of dumpsys far larger
// than the limit is cut at the tool-output bound and used; a configuration
// whose table cannot fit ends the daemon with the fatal line, never with
// an abort.
#include <functional>

#include "fault_fixture.h"
#include "support/sanitizers.h"

namespace quillon::hardening {
namespace {

using e2e::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest finds it by argument lookup
using namespace e2e;

constexpr uint64_t kLimit = uint64_t{64} << 20;
constexpr const char* kOutOfMemory = "Error: out of memory\n";

// A valid file of about 15 MB, under the size bound for files: its table
// of 600,000 packages needs far more than the limit.
std::string config_too_big_for_the_limit() {
  ConfigText config;
  config.powersave.reserve(600'000);
  for (int i = 0; i < 600'000; ++i) config.powersave.push_back("com.example.filler" + std::to_string(i));
  return config.str();
}

struct Limited {
  std::string name;
  std::function<void(Device&, Scenario&)> setup;
  bool ends = false;  // with the fatal line, exit status 1
  int ticks = 5;      // begun
  std::string calls;
};

class MemoryLimitTest : public FaultTest, public testing::WithParamInterface<Limited> {};

TEST_P(MemoryLimitTest, EndsWithTheFatalLineOrNotAtAll) {
  if (quillon::build_info::kAddressSanitizer)
    GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space: no limit on it can apply";
  if (!device().binary().emulator.empty())
    GTEST_SKIP() << "a user-mode emulator reserves the guest's address space: no limit on it can apply";
  const Limited& row = GetParam();
  Scenario scenario;
  scenario.at(1).app("app.perf", 101);
  row.setup(device(), scenario);
  scenario.stop_after(4);
  Launch launch;
  launch.address_space_limit = kLimit;
  const Result r = run(device(), scenario, launch);
  SCOPED_TRACE(r.report());
  if (row.ends) {
    EXPECT_TRUE(r.exit.exited_with(1)) << r.exit.text();
    EXPECT_EQ(r.stderr_text, kOutOfMemory);
  } else {
    EXPECT_TRUE(r.exit.stopped()) << r.exit.text();
    EXPECT_EQ(r.stderr_text, "");
  }
  EXPECT_EQ(r.ticks_begun(), row.ticks);
  EXPECT_EQ(r.calls_text(), row.calls);
  expect_clean(r);
}

INSTANTIATE_TEST_SUITE_P(
    Hardening, MemoryLimitTest,
    testing::Values(
        // 100 MB after the app's lines: the answer as far as the bound names it.
        Limited{
            "dumpsys_answers_100_mb",
            [](Device&, Scenario& s) {
              s.at(3).app("app.fast", 103);
              s.at(3).after_apps = "yes '" + std::string(kFillerLine.substr(0, kFillerLine.size() - 1)) +
                                   "' | head -c 104857600";
            },
            false, 5,
            kInitCall + std::string("t1 performance pid=101 pkg=app.perf\nt3 fast pid=103 pkg=app.fast\n")},
        Limited{"config_too_big_at_start_up",
                [](Device& d, Scenario&) { d.write(paths::kConfig, config_too_big_for_the_limit()); }, true,
                0, ""},
        Limited{"config_too_big_at_a_reload",
                [](Device&, Scenario& s) { s.at(3).edit_config(config_too_big_for_the_limit()); }, true, 3,
                kInitCall + std::string("t1 performance pid=101 pkg=app.perf\n")}),
    RowName{});

}  // namespace
}  // namespace quillon::hardening
