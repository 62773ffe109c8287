// Start-up: the one "init" call before the first tick, and every start-up
// failure ending the daemon at its own step.
#include <unistd.h>

#include <cstdint>
#include <functional>

#include "e2e_test.h"

namespace quillon::e2e {
namespace {
using e2e::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest finds it by argument lookup

TEST_F(E2eTest, StartupCallsTheScriptOnceWithInitBeforeTheFirstTick) {
  Scenario scenario;  // no foreground app: the probe fails, the screen is on
  scenario.stop_after(2);
  const Result r = run(device(), scenario);
  SCOPED_TRACE(r.report());
  EXPECT_TRUE(r.exit.stopped());
  EXPECT_EQ(r.stderr_text, "");
  // Tick 1 keeps the tracked empty package with pid -1 and leaves "init"
  // for the screen-on default.
  EXPECT_EQ(r.calls_text(), std::string(kInitCall) + "t1 balance pid=-1 pkg=\n");
  EXPECT_EQ(r.published.at(0), (Publication{"", "-1"}));
  EXPECT_EQ(r.published.at(1), (Publication{"", "-1"}));
  expect_clean(r);
}

struct StartupFailure {
  std::string name;
  std::function<void(Device&)> setup;
  std::string error;  // the whole of standard error, or its start when `error_is_prefix`
  bool error_is_prefix = false;
  bool published = false;  // failed after the publication files were written
  std::string path = Launch{}.path;
};

class StartupFailureTest : public E2eTableTest<StartupFailure> {};

TEST_P(StartupFailureTest, ExitsWithItsLineAtItsStep) {
  const StartupFailure& row = GetParam();
  if (row.path != Launch{}.path && spawn_failures_hidden()) GTEST_SKIP() << kSpawnFailuresHidden;
  row.setup(device());
  const std::optional<std::string> planted = device().read(paths::kPublicationDir);
  Launch launch;
  launch.path = row.path;
  const Result r = run(device(), Scenario{}, launch);
  SCOPED_TRACE(r.report());
  EXPECT_TRUE(r.exit.exited_with(1));
  if (row.error_is_prefix) {
    EXPECT_THAT(r.stderr_text, testing::StartsWith(row.error));
    EXPECT_THAT(r.stderr_text, testing::EndsWith("\n"));
    EXPECT_THAT(r.stderr_text, testing::Not(testing::HasSubstr("retrying")));
  } else {
    EXPECT_EQ(r.stderr_text, row.error);
  }
  EXPECT_EQ(r.ticks_begun(), 0);
  EXPECT_EQ(r.calls_text(), "");
  if (row.published) {
    EXPECT_EQ(device().read(paths::kPublishedPkg), "");
    EXPECT_EQ(device().read(paths::kPublishedPid), "-1");
  } else if (planted) {
    EXPECT_EQ(device().read(paths::kPublicationDir), planted);
  } else {
    EXPECT_FALSE(device().exists(paths::kPublicationDir));
  }
  expect_clean(r);
}

const char kNoSuchFile[] = "Error: No such file or directory (os error 2)\n";
const char kNotRegular[] = "Error: not a regular file\n";

// A file of that size that holds no data: it costs the device nothing.
void sparse(Device& device, std::string_view path, int64_t size) {
  ASSERT_EQ(::truncate(device.host_path(path).c_str(), size), 0) << path;
}

INSTANTIATE_TEST_SUITE_P(
    E2e, StartupFailureTest,
    testing::Values(
        StartupFailure{"descriptor_missing", [](Device& d) { d.remove(paths::kDescriptor); }, kNoSuchFile},
        StartupFailure{"descriptor_empty", [](Device& d) { d.write(paths::kDescriptor, ""); },
                       "Error: EOF while parsing a value at line 1 column 0\n"},
        StartupFailure{"descriptor_is_a_directory",
                       [](Device& d) {
                         d.remove(paths::kDescriptor);
                         d.make_dir(paths::kDescriptor, 0755);
                       },
                       "Error: Is a directory (os error 21)\n"},
        // Adding the watch fails before the file is ever read.
        StartupFailure{"config_missing", [](Device& d) { d.remove(paths::kConfig); }, kNoSuchFile},
        StartupFailure{"config_unparsable", [](Device& d) { d.write(paths::kConfig, kBrokenConfig); },
                       "Error: TOML parse error at line 1, column ", true},
        StartupFailure{"config_bad_mode",
                       [](Device& d) {
                         ConfigText config;
                         config.onscreen = "Balance";
                         d.write(paths::kConfig, config.str());
                       },
                       "Error: illegal Mode\n"},
        StartupFailure{"config_not_utf8",
                       [](Device& d) { d.write(paths::kConfig, "# caf\xe9\n" + ConfigText{}.str()); },
                       "Error: stream did not contain valid UTF-8\n"},
        // Refused before a byte is read: a FIFO would block the open or the
        // read for ever, a device or a huge sparse file would fill memory.
        StartupFailure{"descriptor_is_a_fifo",
                       [](Device& d) {
                         d.remove(paths::kDescriptor);
                         d.make_fifo(paths::kDescriptor);
                       },
                       kNotRegular},
        StartupFailure{"config_is_a_fifo",
                       [](Device& d) {
                         d.remove(paths::kConfig);
                         d.make_fifo(paths::kConfig);
                       },
                       kNotRegular},
        StartupFailure{"config_links_to_dev_zero",
                       [](Device& d) {
                         d.make_char_device("/dev/zero", 1, 5);
                         d.remove(paths::kConfig);
                         d.make_symlink("/dev/zero", paths::kConfig);
                       },
                       kNotRegular},
        StartupFailure{"config_is_a_sparse_file_of_2_gib",
                       [](Device& d) { sparse(d, paths::kConfig, int64_t{2} << 30); },
                       "Error: file too large\n"},
        StartupFailure{"publication_dir_is_a_plain_file",
                       [](Device& d) { d.write(paths::kPublicationDir, "not a directory"); },
                       "Error: Not a directory (os error 20)\n"},
        // No "sh" on PATH: the publication is written, the init call fails.
        StartupFailure{"shell_missing", [](Device&) {}, kNoSuchFile, false, true, "/e2e/bin"}),
    RowName{});

}  // namespace
}  // namespace quillon::e2e
