// The module's scripts in a simulated module environment, in the order a
// root manager runs them: customize.sh at install time, service.sh late in
// boot (the supervisor), action.sh when the user presses the Action button,
// and uninstall.sh early in the boot after a removal. They run under
// BusyBox ash with BusyBox's tools; the daemon is a stand-in, and
// quillon-check is the host's build of the shipped one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <string>
#include <thread>

#include "packaging/module_env.h"
#include "support/temp_dir.h"

namespace quillon::test_support {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::seconds;

// Long enough for several of the script's one-second polls.
constexpr milliseconds kNothingHappens{2500};
// The supervisor looks at flags and the daemon every 2 s, waits 10 s before a
// restart or a new check, and checks with quillon-check in between.
constexpr seconds kOneLook{5};
constexpr seconds kOneRound{15};

constexpr const char* kBrokenConfig =
    "[global]\nonscreen_mode = \"balance\"\noffscreen_mode = \"powersave\"\n\n[performance]\nlist = "
    "\"app.alpha\"\n";

std::string count_of(const std::string& text, const std::string& what) {
  size_t found = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++found;
  return std::to_string(found);
}

class ModuleInstall : public ModuleZipTest {
 protected:
  void SetUp() override {
    ModuleZipTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (const auto why = busybox_missing()) GTEST_SKIP() << *why;
  }

  // Installs the zip, then puts the host's build of quillon-check in place
  // of the one installed, after checking that it installed the right one.
  void install(SimulatedDevice& device) const {
    const ShellRun run = device.install(zip_);
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(TempDir::read(device.check()), packed("bin/arm64-v8a/quillon-check"));
    fs::copy_file(QUILLON_CHECK_BINARY, device.check(), fs::copy_options::overwrite_existing);
  }

  // Stands a shell script in for the daemon that customize.sh installed,
  // after checking that it installed the right one.
  void replace_daemon(SimulatedDevice& device, const std::string& script) const {
    ASSERT_EQ(TempDir::read(device.daemon()), packed("bin/arm64-v8a/quillon"));
    std::ofstream(device.daemon(), std::ios::trunc) << "#!/bin/sh\n" << script;
  }

  // A native daemon that runs until it is killed, found by its executable.
  void replace_daemon_with_sleeper(SimulatedDevice& device) const {
    ASSERT_EQ(TempDir::read(device.daemon()), packed("bin/arm64-v8a/quillon"));
    fs::copy_file(QUILLON_SLEEPER, device.daemon(), fs::copy_options::overwrite_existing);
  }

  // A daemon that runs until it is killed, once the configuration passes the
  // daemon's own start-up reading, and otherwise exits 1 with its line.
  void replace_daemon_checking_config(SimulatedDevice& device) const {
    replace_daemon(device, "'" + device.check() + "' --config '" + device.config_path() +
                               "' >/dev/null || exit 1\nexec '" QUILLON_SLEEPER "'\n");
  }

  // module.prop stays six lines of key=value, the description one of them.
  static void expect_module_prop_intact(const SimulatedDevice& device) {
    const std::string prop = TempDir::read(device.module_dir() + "/module.prop");
    EXPECT_EQ(count_of(prop, "\n"), "6") << prop;
    EXPECT_EQ(device.descriptions().size(), 1u) << prop;
    const std::regex line_form("([a-zA-Z]+=[^\n]*\n)*");
    EXPECT_TRUE(std::regex_match(prop, line_form)) << prop;
  }
};

TEST_F(ModuleInstall, InstallsTheBinariesForTheDeviceAbi) {
  struct Row {
    const char* abi;
    const char* bin;  // folder of the zip whose binaries must be installed; null: the install fails
    const char* output;
  };
  const Row rows[] = {
      {"arm64-v8a", "bin/arm64-v8a/", "- Installing quillon " QUILLON_VERSION " for arm64-v8a"},
      {"armeabi-v7a", "bin/armeabi-v7a/", "- Installing quillon " QUILLON_VERSION " for armeabi-v7a"},
      {"x86_64", nullptr, "! quillon " QUILLON_VERSION " has no build for the ABI 'x86_64'"},
      {"", nullptr, "has no build for the ABI ''"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string("ABI '") + row.abi + "'");
    SimulatedDevice device;
    device.unlock_storage();
    device.set_prop("ro.product.cpu.abi", row.abi);
    const ShellRun run = device.install(zip_);
    EXPECT_NE(run.output.find(row.output), std::string::npos) << run.output;
    if (!row.bin) {
      EXPECT_NE(run.status, 0);
      EXPECT_FALSE(fs::exists(device.daemon()));
      continue;
    }
    ASSERT_EQ(run.status, 0) << run.output;
    for (const std::string binary : {"quillon", "quillon-check"}) {
      const std::string installed = device.module_dir() + "/" + binary;
      EXPECT_EQ(TempDir::read(installed), packed(row.bin + binary)) << binary;
      struct stat info{};
      ASSERT_EQ(::stat(installed.c_str(), &info), 0) << binary;
      EXPECT_EQ(info.st_mode & 07777, 0755u) << binary;
    }
    EXPECT_FALSE(fs::exists(device.module_dir() + "/bin")) << "the other ABI's binaries were left behind";
  }
}

TEST_F(ModuleInstall, WarnsAtInstallWhenNoPowerProfileIsInstalled) {
  for (const bool profile : {false, true}) {
    SCOPED_TRACE(profile ? "with a power profile" : "without a power profile");
    SimulatedDevice device;
    device.unlock_storage();
    if (profile) device.install_profile();
    const ShellRun run = device.install(zip_);
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string warning =
        "! No power profile is installed: " + device.descriptor_path() + " is missing.";
    EXPECT_EQ(run.output.find(warning) != std::string::npos, !profile) << run.output;
  }
}

TEST_F(ModuleInstall, DefaultConfigurationIsInstalledOnceAndNeverOverwritten) {
  SimulatedDevice device;
  device.unlock_storage();
  device.install_profile();
  ShellRun run = device.install(zip_);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("- Installed the default configuration at"), std::string::npos) << run.output;
  EXPECT_EQ(TempDir::read(device.config_path()), packed("config.toml"));

  const std::string users = "[global]\n# the user's own\n";
  std::ofstream(device.config_path(), std::ios::trunc) << users;
  run = device.install(zip_);  // an update over the installed module
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("- Keeping the configuration at"), std::string::npos) << run.output;
  EXPECT_EQ(TempDir::read(device.config_path()), users);

  install(device);
  replace_daemon(device, "exit 1\n");
  ASSERT_EQ(device.start_service().status, 0);
  ASSERT_TRUE(
      eventually([&] { return TempDir::read(device.log_path()).find("exited") != std::string::npos; }));
  EXPECT_EQ(TempDir::read(device.config_path()), users);
}

TEST_F(ModuleInstall, ServiceStartsTheInstalledDaemonOnceBootedAndUnlocked) {
  SimulatedDevice device;
  device.install_profile();
  device.set_prop("sys.boot_completed", "0");
  const ShellRun run = device.install(zip_);  // storage still locked, as in a recovery
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("will be installed at"), std::string::npos) << run.output;
  EXPECT_FALSE(fs::exists(device.config_path()));
  install(device);

  const std::string record = device.path("started");
  replace_daemon(device, "{ echo \"$0\"; echo \"$#\"; pwd; } >'" + record +
                             "'\n"
                             "echo 'Error: the stand-in stops' >&2\n"
                             "echo 'nothing on standard output'\n"
                             "exit 1\n");
  ASSERT_EQ(device.start_service().status, 0) << "service.sh must return at once";

  // Each wait on its own: first the boot, while the storage would be ready,
  // then the storage, once the boot has completed.
  device.unlock_storage();
  std::this_thread::sleep_for(kNothingHappens);
  EXPECT_FALSE(fs::exists(record)) << "started before the boot completed";
  device.lock_storage();
  device.set_prop("sys.boot_completed", "1");
  std::this_thread::sleep_for(kNothingHappens);
  EXPECT_FALSE(fs::exists(record)) << "started while the shared storage was locked";
  device.unlock_storage();

  ASSERT_TRUE(device.await_state("restarting")) << TempDir::read(device.status_path());
  EXPECT_EQ(TempDir::read(record), device.daemon() + "\n0\n/\n") << "path, argument count, working directory";
  EXPECT_EQ(TempDir::read(device.config_path()), packed("config.toml"));

  const std::string stamp = R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d )";
  const std::regex log_layout(stamp + "quillon " QUILLON_VERSION " starting\n" + stamp +
                              "Error: the stand-in stops\n" + stamp +
                              "quillon exited with status 1; starting again in 10 s\n");
  const std::string log = TempDir::read(device.log_path());
  EXPECT_TRUE(std::regex_match(log, log_layout)) << log;

  Status status = device.status();
  EXPECT_EQ(status["pid"], "");
  EXPECT_EQ(status["restarts"], "1");
  EXPECT_EQ(status["error"], "Error: the stand-in stops");
  EXPECT_EQ(status["reason"], "quillon ended with status 1; it starts again in 10 s");
  EXPECT_TRUE(std::regex_match(status["since"], std::regex(R"(\d{10})"))) << status["since"];
  struct stat info{};
  ASSERT_EQ(::stat(device.status_path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0644u);
  ASSERT_EQ(::stat(fs::path(device.status_path()).parent_path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0755u);
  expect_module_prop_intact(device);
  EXPECT_EQ(
      device.descriptions().at(0),
      "restarting: quillon ended with status 1; it starts again in 10 s. Switches the power profile to suit "
      "the app in the foreground.");
}

TEST_F(ModuleInstall, LogIsKeptToTwoSmallFiles) {
  SimulatedDevice device;
  device.unlock_storage();
  device.install_profile();
  install(device);
  // About 1.5 times the limit of one file, so that it turns over once.
  replace_daemon(device,
                 "i=0\n"
                 "while [ $i -lt 1100 ]; do\n"
                 "  echo \"line $i of a daemon that has a lot to say, padded to about eighty bytes\" >&2\n"
                 "  i=$((i + 1))\n"
                 "done\n"
                 "exit 1\n");
  ASSERT_EQ(device.start_service().status, 0);
  ASSERT_TRUE(eventually([&] { return TempDir::read(device.log_path()).find("exited") != std::string::npos; },
                         seconds(30)));

  const std::string older = device.log_path() + ".1";
  ASSERT_TRUE(fs::exists(older));
  constexpr uintmax_t kLimit = 65536, kLongestLine = 128;
  EXPECT_LE(fs::file_size(device.log_path()), kLimit + kLongestLine);
  EXPECT_LE(fs::file_size(older), kLimit + kLongestLine);
  EXPECT_NE(TempDir::read(older).find("line 0 "), std::string::npos);
  EXPECT_NE(TempDir::read(device.log_path()).find("line 1099 "), std::string::npos);
}

// Without a power profile the daemon is not started at all: the supervisor
// checks every 10 s, says why once, and the Action button checks at once.
TEST_F(ModuleInstall, WaitsForTheMissingPowerProfileAndTheActionButtonStartsIt) {
  SimulatedDevice device;
  device.unlock_storage();
  install(device);
  const std::string record = device.path("started");
  replace_daemon(device, ": >'" + record + "'\nexec '" QUILLON_SLEEPER "'\n");
  ASSERT_EQ(device.start_service().status, 0);

  ASSERT_TRUE(device.await_state("waiting")) << TempDir::read(device.status_path());
  const std::string missing = "no power profile installed: " + device.descriptor_path() + " is missing";
  Status status = device.status();
  EXPECT_EQ(status["reason"], missing);
  EXPECT_EQ(status["error"], "Error: No such file or directory (os error 2)");
  EXPECT_EQ(status["pid"], "");
  expect_module_prop_intact(device);
  EXPECT_EQ(device.descriptions().at(0),
            "waiting: " + missing + ". Switches the power profile to suit the app in the foreground.");
  // Past one more check: still waiting, and the reason is in the log once.
  std::this_thread::sleep_for(kOneRound);
  EXPECT_EQ(device.status()["state"], "waiting");
  EXPECT_FALSE(fs::exists(record)) << "the daemon was started without a power profile";
  EXPECT_EQ(count_of(TempDir::read(device.log_path()),
                     "quillon waits: " + missing + "; checking again every 10 s\n"),
            "1")
      << TempDir::read(device.log_path());

  // The profile arrives with a script that cannot run: a new reason at once.
  device.install_profile();
  fs::permissions(device.root() + "/data/powercfg.sh", fs::perms::owner_read | fs::perms::owner_write);
  ShellRun run = device.action();
  EXPECT_EQ(run.status, 0) << run.output;
  const std::string not_executable =
      "the profile script " + device.root() + "/data/powercfg.sh is not executable";
  EXPECT_NE(run.output.find("Why: " + not_executable), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("quillon waits: " + not_executable), std::string::npos) << "the log's tail\n"
                                                                                    << run.output;

  fs::permissions(device.root() + "/data/powercfg.sh", fs::perms::owner_all);
  run = device.action();
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("State: running since "), std::string::npos) << run.output;
  EXPECT_TRUE(fs::exists(record));
  status = device.status();
  EXPECT_EQ(status["reason"], "");
  EXPECT_EQ(status["restarts"], "0");
  EXPECT_NE(run.output.find("Process: " + status["pid"] + "\n"), std::string::npos) << run.output;
  expect_module_prop_intact(device);
  EXPECT_EQ(
      device.descriptions().at(0),
      "Running (pid " + status["pid"] + "). Switches the power profile to suit the app in the foreground.");
}

// The manager reads what the button prints to its end: the supervisor that
// the button starts must not hold that output open.
TEST_F(ModuleInstall, ActionButtonStartsAMissingSupervisorAndReturns) {
  SimulatedDevice device;
  device.unlock_storage();
  device.install_profile();
  install(device);
  replace_daemon_with_sleeper(device);
  ASSERT_TRUE(device.module_processes().empty());

  const ShellRun run = device.action();
  EXPECT_TRUE(run.output_closed) << "the started supervisor holds the button's output\n" << run.output;
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("- Starting quillon's supervisor (it was not running)\n"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("State: running since "), std::string::npos) << run.output;
  EXPECT_TRUE(device.daemon_pid().has_value());
}

TEST_F(ModuleInstall, ActionButtonShowsTheTrackedAppWithItsModeAndTheLogsTail) {
  SimulatedDevice device;
  device.unlock_storage();
  device.install_profile();
  install(device);
  replace_daemon_with_sleeper(device);
  fs::create_directories(device.root() + "/data/media/0/Android/quillon");
  std::ofstream(device.config_path()) << "[global]\nonscreen_mode = 'balance'\noffscreen_mode = 'powersave'\n"
                                         "[powersave]\nlist = []\n[balance]\nlist = []\n"
                                         "[performance]\nlist = ['com.example.game']\n[fast]\nlist = []\n";
  std::string earlier;
  for (int i = 1; i <= 12; ++i) earlier += "2025-01-01 00:00:00 earlier line " + std::to_string(i) + "\n";
  std::ofstream(device.log_path()) << earlier;
  fs::create_directories(device.root() + "/dev/topapp_rs");
  std::ofstream(device.root() + "/dev/topapp_rs/pkg") << "com.example.game";
  std::ofstream(device.root() + "/dev/topapp_rs/pid") << "4711";
  ASSERT_EQ(device.start_service().status, 0);
  ASSERT_TRUE(device.await_state("running"));

  const ShellRun run = device.action();
  EXPECT_EQ(run.status, 0) << run.output;
  for (const std::string line : {
           "Tracked app: com.example.game (pid 4711)\n",
           "com.example.game: performance (com.example.game is in the [performance] list)\n",
           "screen on, charging not read; strict on, pedestal off; live\n",
       }) {
    EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
  }
  EXPECT_EQ(run.output.find("earlier line 3\n"), std::string::npos) << "more than the last 10 lines\n"
                                                                    << run.output;
  EXPECT_NE(run.output.find("earlier line 4\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("quillon " QUILLON_VERSION " starting\n"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("Starting"), std::string::npos) << "a running daemon is left alone\n"
                                                            << run.output;
}

TEST_F(ModuleInstall, BrokenConfigurationRestartsWithTheDaemonsLine) {
  SimulatedDevice device;
  device.unlock_storage();
  device.install_profile();
  install(device);
  replace_daemon_checking_config(device);
  std::ofstream(device.config_path(), std::ios::trunc) << kBrokenConfig;
  ASSERT_EQ(device.start_service().status, 0);

  ASSERT_TRUE(device.await_state("restarting")) << TempDir::read(device.status_path());
  Status status = device.status();
  EXPECT_EQ(status["error"], "Error: TOML parse error at line 6, column 8");
  EXPECT_EQ(status["reason"], "the configuration " + device.config_path() +
                                  " lacks a setting or has one of the wrong kind; it starts again in 10 s");
  EXPECT_EQ(status["restarts"], "1");
  expect_module_prop_intact(device);
  EXPECT_NE(
      TempDir::read(device.log_path()).find("invalid type: string \"app.alpha\", expected a sequence\n"),
      std::string::npos);

  std::ofstream(device.config_path(), std::ios::trunc) << packed("config.toml");
  ASSERT_TRUE(device.await_state("running", kOneRound)) << TempDir::read(device.status_path());
  status = device.status();
  EXPECT_EQ(status["restarts"], "1");
  EXPECT_EQ(status["reason"], "");
  EXPECT_EQ(status["error"], "Error: TOML parse error at line 6, column 8")
      << "the last error stays on record";
}

TEST_F(ModuleInstall, KilledDaemonIsCountedAsARestart) {
  SimulatedDevice device;
  device.unlock_storage();
  device.install_profile();
  install(device);
  replace_daemon_with_sleeper(device);
  ASSERT_EQ(device.start_service().status, 0);
  std::optional<pid_t> first;
  ASSERT_TRUE(eventually([&] { return (first = device.daemon_pid()).has_value(); }));

  ASSERT_EQ(::kill(*first, SIGKILL), 0);
  ASSERT_TRUE(device.await_state("restarting", kOneLook)) << TempDir::read(device.status_path());
  EXPECT_EQ(device.status()["restarts"], "1");
  EXPECT_EQ(device.status()["reason"], "quillon was ended by signal 9; it starts again in 10 s");
  std::optional<pid_t> second;
  ASSERT_TRUE(eventually([&] { return (second = device.daemon_pid()).has_value(); }, kOneRound));
  EXPECT_NE(*second, *first);
  EXPECT_EQ(device.status()["restarts"], "1");
  EXPECT_EQ(device.status()["state"], "running");
}

// The root manager's switches take effect while the system is up; the
// uninstall script at the next boot then finds the shared storage locked.
TEST_F(ModuleInstall, DisableAndRemoveStopTheDaemonAndRemovalCleansUpBeforeTheReboot) {
  SimulatedDevice device;
  device.unlock_storage();
  device.install_profile();
  install(device);
  replace_daemon_with_sleeper(device);
  ASSERT_EQ(device.start_service().status, 0);
  std::optional<pid_t> pid;
  ASSERT_TRUE(eventually([&] { return (pid = device.daemon_pid()).has_value(); }));

  device.set_flag("disable", true);
  ASSERT_TRUE(device.await_state("stopped", kOneLook));
  EXPECT_EQ(device.status()["reason"], "the module is disabled");
  EXPECT_EQ(device.status()["pid"], "");
  EXPECT_TRUE(device.daemon_processes().empty()) << "the daemon still runs";
  expect_module_prop_intact(device);
  EXPECT_EQ(device.descriptions().at(0),
            "stopped: the module is disabled. Switches the power profile to suit the app in the foreground.");
  EXPECT_NE(TempDir::read(device.log_path()).find("quillon stops: the module is disabled\n"),
            std::string::npos);

  device.set_flag("disable", false);
  ASSERT_TRUE(eventually([&] { return device.daemon_pid().has_value(); }, kOneLook)) << "not started again";

  device.set_flag("remove", true);
  ASSERT_TRUE(device.await_state("stopped", kOneLook));
  EXPECT_EQ(device.status()["reason"], "the module is removed; it goes at the next reboot");
  EXPECT_FALSE(fs::exists(device.log_path()));
  EXPECT_FALSE(fs::exists(device.log_path() + ".1"));
  std::this_thread::sleep_for(kNothingHappens);
  EXPECT_FALSE(fs::exists(device.log_path())) << "written again after the removal";
  EXPECT_EQ(TempDir::read(device.config_path()), packed("config.toml"));
  EXPECT_TRUE(device.daemon_processes().empty()) << "only the supervisor runs, waiting for the reboot";
  expect_module_prop_intact(device);

  // The next boot's post-fs-data: shared storage locked, a fresh /dev,
  // nothing of quillon running. A log written there (by hand, say) is out of
  // reach, and the script must not fail for it.
  device.reboot();
  const std::string locked_log = device.root() + "/data/media/0/ENCRYPTED-Android/quillon/quillon.log";
  std::ofstream(locked_log) << "written while the module was away\n";
  const ShellRun run = device.uninstall();
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, "");
  EXPECT_TRUE(fs::exists(locked_log));
  EXPECT_TRUE(fs::exists(device.root() + "/data/media/0/ENCRYPTED-Android/quillon/config.toml"));
  EXPECT_TRUE(device.module_processes().empty());
}

// Some managers run uninstall.sh while the system is up: it then stops the
// supervisor and the daemon, and removes what it can reach.
TEST_F(ModuleInstall, UninstallWhileTheSystemIsUpStopsEverything) {
  SimulatedDevice device;
  device.unlock_storage();
  device.install_profile();
  install(device);
  replace_daemon_with_sleeper(device);
  ASSERT_EQ(device.start_service().status, 0);
  ASSERT_TRUE(eventually([&] { return device.daemon_pid().has_value(); }));
  fs::create_directories(device.root() + "/dev/topapp_rs");

  const ShellRun run = device.uninstall();
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(eventually([&] { return device.module_processes().empty(); }, kOneLook))
      << "the daemon or its supervisor still runs";
  EXPECT_FALSE(fs::exists(device.log_path()));
  EXPECT_FALSE(fs::exists(device.root() + "/dev/topapp_rs"));
  EXPECT_FALSE(fs::exists(device.status_path()));
  EXPECT_EQ(TempDir::read(device.config_path()), packed("config.toml"));
}

}  // namespace
}  // namespace quillon::test_support
