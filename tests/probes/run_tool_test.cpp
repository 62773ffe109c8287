#include "probes/run_tool.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <chrono>
#include <csignal>

#include "probes/screen.h"

namespace quillon {
namespace {

using namespace std::chrono_literals;

Result<std::string> run_sh(const char* script, std::chrono::milliseconds timeout = kToolTimeout) {
  std::array<const char*, 4> argv = {"sh", "-c", script, nullptr};
  ToolOutput output;
  auto text = run_tool("sh", const_cast<char* const*>(argv.data()), output, timeout);
  if (!text) return std::unexpected(text.error());
  return std::string(*text);
}

TEST(RunTool, CapturesStandardOutputAndIgnoresTheExitStatus) {
  EXPECT_EQ(run_sh("printf 'screenState=SCREEN_STATE_ON'; exit 1").value(), "screenState=SCREEN_STATE_ON");
}

bool ignores_sigpipe(const std::string& sig_ign_hex) {
  return (std::stoull(sig_ign_hex, nullptr, 16) & (1ull << (SIGPIPE - 1))) != 0;
}

TEST(RunTool, StandardInputIsTheNullDeviceAndSigpipeIsDefault) {
  ::signal(SIGPIPE, SIG_IGN);  // as the daemon has it
  auto out = run_sh("cat; grep SigIgn /proc/self/status | cut -f2");
  ASSERT_TRUE(out.has_value());
  EXPECT_FALSE(ignores_sigpipe(*out)) << *out;
}

TEST(RunTool, DrainsBothPipesSoAToolFillingStderrCannotStall) {
  auto out = run_sh("head -c 300000 /dev/zero | tr '\\0' e >&2; head -c 200000 /dev/zero | tr '\\0' o");
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(out->size(), 200000u);
  EXPECT_EQ(out->find_first_not_of('o'), std::string::npos);
}

TEST(RunTool, IllFormedUtf8IsReplaced) {
  EXPECT_EQ(run_sh("printf 'a\\377b'").value(),
            "a\xEF\xBF\xBD"
            "b");
}

TEST(RunTool, OnlyStandardDescriptorsReachTheTool) {
  EXPECT_EQ(run_sh("ls /proc/self/fd | sort -n | tr '\\n' ' '").value(), "0 1 2 3 ");  // 3: ls's own
}

TEST(RunTool, AToolThatNeverEndsIsKilledAndWhatItWroteIsUsed) {
  const auto start = std::chrono::steady_clock::now();
  auto out = run_sh("echo partial; exec sleep 60", 500ms);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  EXPECT_EQ(out.value(), "partial\n");
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);  // reaped: no child left
}

TEST(RunTool, MissingProgramIsAnError) {
  std::array<const char*, 2> argv = {"quillon-no-such-tool", nullptr};
  ToolOutput output;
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
