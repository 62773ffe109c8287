#include "probes/run_tool.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <string>
#include <thread>

#include "probes/screen.h"
#include "support/temp_dir.h"

namespace quillon {
namespace {

using namespace std::chrono_literals;

Result<std::string> run_sh(const char* script, std::chrono::milliseconds timeout = kToolTimeout) {
  std::array<const char*, 4> argv = {"sh", "-c", script, nullptr};
  ToolBuffer output;
  auto text = run_tool("sh", const_cast<char* const*>(argv.data()), output, timeout);
  if (!text) return std::unexpected(text.error());
  return std::string(*text);
}

TEST(RunTool, CapturesStandardOutputAndIgnoresTheExitStatus) {
  EXPECT_EQ(run_sh("printf 'screenState=SCREEN_STATE_ON'; exit 1").value(), "screenState=SCREEN_STATE_ON");
}

// Signals 1 to 31 of a /proc status mask: the C library keeps two above
// them for itself.
uint64_t classic_signals(const std::string& line) {
  return std::stoull(line.substr(line.find('\t') + 1), nullptr, 16) & 0x7fffffffULL;
}

// Whatever the daemon has blocked or ignored, the tool starts with nothing
// blocked and every signal at its default.
TEST(RunTool, StandardInputIsTheNullDeviceAndNoSignalIsBlockedOrIgnored) {
  (void)::signal(SIGPIPE, SIG_IGN);  // as the daemon has it
  (void)::signal(SIGINT, SIG_IGN);
  sigset_t usr1;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  (void)::sigprocmask(SIG_BLOCK, &usr1, nullptr);
  auto out = run_sh("cat; grep -E '^Sig(Blk|Ign):' /proc/self/status");
  (void)::sigprocmask(SIG_UNBLOCK, &usr1, nullptr);
  (void)::signal(SIGINT, SIG_DFL);
  ASSERT_TRUE(out.has_value());
  const size_t newline = out->find('\n');
  ASSERT_NE(newline, std::string::npos) << *out;
  EXPECT_EQ(classic_signals(out->substr(0, newline)), 0u) << *out;   // SigBlk
  EXPECT_EQ(classic_signals(out->substr(newline + 1)), 0u) << *out;  // SigIgn
}

TEST(RunTool, DrainsBothPipesSoAToolFillingStderrCannotStall) {
  auto out = run_sh("head -c 300000 /dev/zero | tr '\\0' e >&2; head -c 200000 /dev/zero | tr '\\0' o");
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(out->size(), 200000u);
  EXPECT_EQ(out->find_first_not_of('o'), std::string::npos);
}

// Decoding is left to the callers, for the little they keep.
TEST(RunTool, BytesComeAsTheToolWroteThem) {
  EXPECT_EQ(run_sh("printf 'a\\377\\000b'").value(), std::string("a\xFF\0b", 4));
}

TEST(RunTool, OnlyStandardDescriptorsReachTheTool) {
  EXPECT_EQ(run_sh("ls /proc/self/fd | sort -n | tr '\\n' ' '").value(), "0 1 2 3 ");  // 3: ls's own
}

struct Unfinished {
  std::string name;
  std::string script;  // after "echo partial; "; PIDFILE receives the child's pid
  friend void PrintTo(const Unfinished& row, std::ostream* out) { *out << row.name; }
};

class UnfinishedToolTest : public testing::TestWithParam<Unfinished> {};

// One bound for the whole run: the tool's group is killed at it, the tool
// reaped, and what it wrote is used.
TEST_P(UnfinishedToolTest, IsGivenUpOnAtTheBound) {
  test_support::TempDir dir;
  const std::string pid_file = dir.file("child");
  std::string script = "echo partial; " + GetParam().script;
  script.replace(script.find("PIDFILE"), 7, pid_file);
  const auto start = std::chrono::steady_clock::now();
  auto out = run_sh(script.c_str(), 500ms);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  EXPECT_EQ(out.value(), "partial\n");
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);  // reaped: no child left
  // What the tool started went with it: gone, or a zombie not reaped yet,
  // once the signal has had a moment to take effect.
  std::string pid = test_support::TempDir::read(pid_file);
  while (!pid.empty() && pid.back() == '\n') pid.pop_back();
  ASSERT_FALSE(pid.empty());
  const auto ended = [&] {
    const std::string stat = test_support::TempDir::read("/proc/" + pid + "/stat");
    return stat.empty() || stat.substr(stat.rfind(')') + 2, 1) == "Z";
  };
  for (int i = 0; i < 200 && !ended(); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(ended()) << "the tool's child " << pid << " still runs";
}

INSTANTIATE_TEST_SUITE_P(
    RunTool, UnfinishedToolTest,
    testing::Values(Unfinished{"tool_waits_for_a_child_holding_its_pipes",
                               "sleep 60 & echo $! > PIDFILE; wait"},
                    Unfinished{"tool_exits_and_its_child_holds_its_pipes", "sleep 60 & echo $! > PIDFILE"},
                    Unfinished{"tool_closes_its_output_and_waits",
                               "exec > /dev/null 2>&1; sleep 60 & echo $! > PIDFILE; wait"}),
    [](const auto& row) { return row.param.name; });

// Past the bound the rest is drained and dropped; the answer is what came first.
TEST(RunTool, OutputBeyondTheBoundIsDropped) {
  auto out = run_sh("head -c 17000000 /dev/zero | tr '\\0' x; echo tail");
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(out->size(), kMaxToolOutput);
  EXPECT_EQ(out->find_first_not_of('x'), std::string::npos);
}

// A buffer keeps its size while answers stay large, and shrinks to the
// largest of a window once they have been small for one.
TEST(ToolBuffer, FollowsTheLargestRecentAnswer) {
  ToolBuffer buffer;
  const auto run = [&](size_t size) {
    MappedBuffer& bytes = buffer.begin_run();
    bytes.reserve(size);
    bytes.commit(size);
    buffer.end_run();
  };
  run(size_t{4} << 20);
  const size_t large = buffer.capacity();
  for (uint32_t i = 0; i < 3 * ToolBuffer::kWindowRuns; ++i) run(size_t{3} << 20);
  EXPECT_EQ(buffer.capacity(), large);
  for (uint32_t i = 0; i < 2 * ToolBuffer::kWindowRuns; ++i) run(100'000);
  EXPECT_LT(buffer.capacity(), size_t{1} << 20);
  EXPECT_GE(buffer.capacity(), 100'000u);
}

TEST(RunTool, MissingProgramIsAnError) {
  std::array<const char*, 2> argv = {"quillon-no-such-tool", nullptr};
  ToolBuffer output;
  auto direct = run_tool(argv[0], const_cast<char* const*>(argv.data()), output);
  ASSERT_FALSE(direct.has_value());
  EXPECT_EQ(direct.error().description, "No such file or directory (os error 2)");
  auto screen = query_screen_on("quillon-no-such-tool", output);
  ASSERT_FALSE(screen.has_value());
  EXPECT_EQ(screen.error().description, "No such file or directory (os error 2)");
}

TEST(ScreenState, SearchesTheWholeTextCaseSensitively) {
  EXPECT_TRUE(screen_is_on_in("x\n  mScreenOnscreenState=SCREEN_STATE_ONLY\n"));
  EXPECT_FALSE(screen_is_on_in("screenState=SCREEN_STATE_OFF\n"));
  EXPECT_FALSE(screen_is_on_in("screenstate=screen_state_on\n"));
  EXPECT_FALSE(screen_is_on_in(""));
}

}  // namespace
}  // namespace quillon
