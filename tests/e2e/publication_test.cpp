// /dev/topapp_rs: what it shows tick by tick, the modes it is made with,
// and what an app that plants a symlink, a hard link or a FIFO in it, or a
// symlink in its place, achieves (nothing).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "base/unique_fd.h"
#include "e2e_test.h"

namespace quillon::e2e {
namespace {
using e2e::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest finds it by argument lookup

struct stat stat_of(Device& device, std::string_view path) {
  struct stat st{};
  if (::lstat(device.host_path(path).c_str(), &st) != 0) ADD_FAILURE() << "no " << path;
  return st;
}

mode_t mode_of(Device& device, std::string_view path) { return stat_of(device, path).st_mode & 07777; }

TEST_F(E2eTest, PublicationTrailsTheObservationByOneTickAndKeepsTheFirstPid) {
  Scenario scenario;
  scenario.at(1).app("app.a", 100);
  scenario.at(2).app("app.a", 200);  // same package, new pid
  scenario.at(3).app("app.b", 300);
  scenario.at(4).no_app();
  scenario.at(5).app("app.c", -7);
  scenario.stop_after(6);
  const Result r = run(device(), scenario);
  SCOPED_TRACE(r.report());
  EXPECT_TRUE(r.exit.stopped());
  const std::map<int, Publication> expected = {
      {0, {"", "-1"}},       {1, {"", "-1"}}, {2, {"app.a", "100"}}, {3, {"app.a", "100"}},
      {4, {"app.b", "300"}}, {5, {"", "0"}},  {6, {"app.c", "-7"}},
  };
  EXPECT_EQ(r.published, expected);
  expect_clean(r);
}

// Readers only need to read; nobody but root writes. Started with umask 0,
// so the modes are the daemon's own.
TEST_F(E2eTest, PublicationIsCreatedWithoutWriteAccessForOthers) {
  Scenario scenario;
  scenario.stop_after(1);
  const Result r = run(device(), scenario);
  SCOPED_TRACE(r.report());
  EXPECT_TRUE(r.exit.stopped());
  EXPECT_EQ(mode_of(device(), paths::kPublicationDir), 0755u);
  EXPECT_EQ(mode_of(device(), paths::kPublishedPkg), 0644u);
  EXPECT_EQ(mode_of(device(), paths::kPublishedPid), 0644u);
  expect_clean(r);
}

TEST_F(E2eTest, PublicationFilesLeftByAnEarlierRunKeepOwnerAndModeAndAreTruncated) {
  device().make_dir(paths::kPublicationDir, 0711);
  device().write(paths::kPublishedPkg, "a.much.longer.package.name", 0600);
  device().write(paths::kPublishedPid, "123456", 0640);
  for (std::string_view path : {paths::kPublishedPkg, paths::kPublishedPid})
    ASSERT_EQ(::chown(device().host_path(path).c_str(), 1234, 2345), 0);
  Scenario scenario;
  scenario.stop_after(1);
  const Result r = run(device(), scenario);
  SCOPED_TRACE(r.report());
  EXPECT_TRUE(r.exit.stopped());
  EXPECT_EQ(device().read(paths::kPublishedPkg), "");
  EXPECT_EQ(device().read(paths::kPublishedPid), "-1");
  EXPECT_EQ(mode_of(device(), paths::kPublicationDir), 0711u);
  EXPECT_EQ(mode_of(device(), paths::kPublishedPkg), 0600u);
  EXPECT_EQ(mode_of(device(), paths::kPublishedPid), 0640u);
  for (std::string_view path : {paths::kPublishedPkg, paths::kPublishedPid}) {
    EXPECT_EQ(stat_of(device(), path).st_uid, 1234u) << path;
    EXPECT_EQ(stat_of(device(), path).st_gid, 2345u) << path;
  }
  expect_clean(r);
}

constexpr std::string_view kVictim = "/data/victim";
constexpr const char* kLoop = "Error: Too many levels of symbolic links (os error 40)\n";

struct Plant {
  std::string name;
  std::function<void(Device&)> plant;  // in /dev/topapp_rs, before start-up
  std::string error;
  std::function<void(Device&)> check = [](Device&) {};
  bool reader = false;  // the planter holds the FIFO open for reading
};

class PublicationPlantTest : public E2eTableTest<Plant> {};

// Refused as a failed write, at once: the daemon ends at start-up without
// touching what the plant points at and without blocking.
TEST_P(PublicationPlantTest, HarmsNothingAndEndsTheDaemon) {
  const Plant& row = GetParam();
  device().make_dir(paths::kPublicationDir, 0755);
  device().write(kVictim, "precious\n", 0600);
  row.plant(device());
  UniqueFd reader;
  if (row.reader) {
    reader =
        UniqueFd(::open(device().host_path(paths::kPublishedPkg).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    ASSERT_TRUE(reader.valid());
  }
  Launch launch;
  launch.timeout = std::chrono::seconds(15);
  const Result r = run(device(), Scenario{}, launch);
  SCOPED_TRACE(r.report());
  EXPECT_TRUE(r.exit.exited_with(1)) << r.exit.text();
  EXPECT_EQ(r.stderr_text, row.error);
  EXPECT_EQ(r.calls_text(), "");
  EXPECT_EQ(device().read(kVictim), "precious\n");
  EXPECT_EQ(mode_of(device(), kVictim), 0600u);
  if (reader.valid()) {
    char byte = 0;
    EXPECT_LE(::read(reader.get(), &byte, 1), 0) << "the daemon wrote into the FIFO";
  }
  row.check(device());
  expect_clean(r);
}

INSTANTIATE_TEST_SUITE_P(
    E2e, PublicationPlantTest,
    testing::Values(Plant{"symlink_to_a_file_of_the_system",
                          [](Device& d) { d.make_symlink(kVictim, paths::kPublishedPkg); }, kLoop},
                    // O_CREAT through a dangling link would create its target.
                    Plant{"dangling_symlink",
                          [](Device& d) { d.make_symlink("/data/created", paths::kPublishedPid); }, kLoop,
                          [](Device& d) {
                            EXPECT_FALSE(d.exists("/data/created"));
                            EXPECT_EQ(d.read(paths::kPublishedPkg), "");
                          }},
                    Plant{"fifo_without_reader", [](Device& d) { d.make_fifo(paths::kPublishedPkg); },
                          "Error: No such device or address (os error 6)\n"},
                    Plant{"fifo_with_reader", [](Device& d) { d.make_fifo(paths::kPublishedPkg); },
                          "Error: not a regular file\n", [](Device&) {}, true},
                    Plant{"directory", [](Device& d) { d.make_dir(paths::kPublishedPkg, 0755); },
                          "Error: Is a directory (os error 21)\n"},
                    // The files would be written at the link's target.
                    Plant{"publication_directory_a_symlink_to_another",
                          [](Device& d) {
                            d.remove(paths::kPublicationDir);
                            d.write("/data/elsewhere/pkg", "precious\n", 0600);
                            d.make_symlink("/data/elsewhere", paths::kPublicationDir);
                          },
                          kLoop,
                          [](Device& d) {
                            EXPECT_EQ(d.read("/data/elsewhere/pkg"), "precious\n");
                            EXPECT_FALSE(d.exists("/data/elsewhere/pid"));
                          }},
                    // Writing "pkg" would truncate the victim, its other name.
                    Plant{"hard_link_to_a_file_of_the_system",
                          [](Device& d) { d.make_hard_link(kVictim, paths::kPublishedPkg); },
                          "Error: file has more than one hard link\n"}),
    RowName{});

// Planted while the daemon runs: that tick's publication fails, so its
// decision (fast for the new app) never happens.
TEST_F(E2eTest, SymlinkPlantedWhileRunningEndsThatTickBeforeItsDecision) {
  device().write(paths::kDescriptor, descriptor(false, false));
  device().write(kVictim, "precious\n", 0600);
  Scenario scenario;
  scenario.at(1).app("app.perf", 101);
  scenario.at(3).app("app.fast", 103).run("rm /dev/topapp_rs/pkg && ln -s /data/victim /dev/topapp_rs/pkg");
  scenario.stop_after(5);
  const Result r = run(device(), scenario);
  SCOPED_TRACE(r.report());
  EXPECT_TRUE(r.exit.exited_with(1)) << r.exit.text();
  EXPECT_EQ(r.stderr_text, kLoop);
  EXPECT_EQ(r.ticks_begun(), 3);
  EXPECT_EQ(r.calls_text(), kInitCall + std::string("t1 performance pid=101 pkg=app.perf\n"));
  EXPECT_EQ(device().read(kVictim), "precious\n");
  expect_clean(r);
}

}  // namespace
}  // namespace quillon::e2e
