// The module's scripts in a simulated module environment: customize.sh as a
// root manager runs it at install time, then service.sh as at boot, then
// uninstall.sh.
#include <gtest/gtest.h>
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

// Long enough for several of the script's one-second polls.
constexpr milliseconds kNothingHappens{2500};

class ModuleInstall : public testing::Test {
 protected:
  void SetUp() override {
    zip_ = module_zip_path();
    if (!fs::exists(zip_)) {
      if (module_zip_required()) FAIL() << "QUILLON_MODULE_ZIP names " << zip_ << ", which does not exist";
      GTEST_SKIP() << "no module zip at " << zip_ << "; `make dist` builds it";
    }
    const std::string command = "unzip -q -o '" + zip_ + "' -d '" + unpacked_.path().string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }

  [[nodiscard]] std::string packed(const std::string& entry) const {
    return TempDir::read(unpacked_.file(entry));
  }

  // Stands a shell script in for the daemon that customize.sh installed,
  // after checking that it installed the right one.
  void replace_daemon(SimulatedDevice& device, const std::string& script) const {
    ASSERT_EQ(TempDir::read(device.daemon()), packed("bin/arm64-v8a/quillon"));
    std::ofstream(device.daemon(), std::ios::trunc) << "#!/bin/sh\n" << script;
  }

  std::string zip_;
  TempDir unpacked_;
};

TEST_F(ModuleInstall, InstallsTheBinaryForTheDeviceAbi) {
  struct Row {
    const char* abi;
    const char* binary;  // entry of the zip that must be installed; null: the install fails
    const char* output;
  };
  const Row rows[] = {
      {"arm64-v8a", "bin/arm64-v8a/quillon", "- Installing quillon " QUILLON_VERSION " for arm64-v8a"},
      {"armeabi-v7a", "bin/armeabi-v7a/quillon", "- Installing quillon " QUILLON_VERSION " for armeabi-v7a"},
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
    if (!row.binary) {
      EXPECT_NE(run.status, 0);
      EXPECT_FALSE(fs::exists(device.daemon()));
      continue;
    }
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(TempDir::read(device.daemon()), packed(row.binary));
    struct stat info{};
    ASSERT_EQ(::stat(device.daemon().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0755u);
    EXPECT_FALSE(fs::exists(device.module_dir() + "/bin")) << "the other ABI's binary was left behind";
  }
}

TEST_F(ModuleInstall, DefaultConfigurationIsInstalledOnceAndNeverOverwritten) {
  SimulatedDevice device;
  device.unlock_storage();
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

  replace_daemon(device, "exit 1\n");
  ASSERT_EQ(device.start_service().status, 0);
  ASSERT_TRUE(
      eventually([&] { return TempDir::read(device.log_path()).find("exited") != std::string::npos; }));
  EXPECT_EQ(TempDir::read(device.config_path()), users);
}

TEST_F(ModuleInstall, ServiceStartsTheInstalledDaemonOnceBootedAndUnlocked) {
  SimulatedDevice device;
  device.set_prop("sys.boot_completed", "0");
  ShellRun run = device.install(zip_);  // storage still locked, as in a recovery
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("will be installed at"), std::string::npos) << run.output;
  EXPECT_FALSE(fs::exists(device.config_path()));

  const std::string record = device.path("started");
  replace_daemon(device, "{ echo \"$0\"; echo \"$#\"; pwd; } >'" + record +
                             "'\n"
                             "echo 'Error: the stand-in stops' >&2\n"
                             "echo 'nothing on standard output'\n"
                             "exit 1\n");
  run = device.start_service();
  ASSERT_EQ(run.status, 0) << "service.sh must return at once: " << run.output;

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

  ASSERT_TRUE(
      eventually([&] { return TempDir::read(device.log_path()).find("exited") != std::string::npos; }));
  EXPECT_EQ(TempDir::read(record), device.daemon() + "\n0\n/\n") << "path, argument count, working directory";
  EXPECT_EQ(TempDir::read(device.config_path()), packed("config.toml"));

  const std::string stamp = R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d )";
  const std::regex log_layout(stamp + "quillon " QUILLON_VERSION " starting\n" + stamp +
                              "Error: the stand-in stops\n" + stamp +
                              "quillon exited with status 1; starting again in 10 s\n");
  const std::string log = TempDir::read(device.log_path());
  EXPECT_TRUE(std::regex_match(log, log_layout)) << log;
}

TEST_F(ModuleInstall, LogIsKeptToTwoSmallFiles) {
  SimulatedDevice device;
  device.unlock_storage();
  ASSERT_EQ(device.install(zip_).status, 0);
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
                         std::chrono::seconds(30)));

  const std::string older = device.log_path() + ".1";
  ASSERT_TRUE(fs::exists(older));
  constexpr uintmax_t kLimit = 65536, kLongestLine = 128;
  EXPECT_LE(fs::file_size(device.log_path()), kLimit + kLongestLine);
  EXPECT_LE(fs::file_size(older), kLimit + kLongestLine);
  EXPECT_NE(TempDir::read(older).find("line 0 "), std::string::npos);
  EXPECT_NE(TempDir::read(device.log_path()).find("line 1099 "), std::string::npos);
}

TEST_F(ModuleInstall, UninstallStopsTheDaemonAndKeepsTheConfiguration) {
  SimulatedDevice device;
  device.unlock_storage();
  ASSERT_EQ(device.install(zip_).status, 0);
  ASSERT_EQ(TempDir::read(device.daemon()), packed("bin/arm64-v8a/quillon"));
  // A native stand-in: uninstall.sh finds the daemon by its executable.
  fs::copy_file(QUILLON_SLEEPER, device.daemon(), fs::copy_options::overwrite_existing);
  ASSERT_EQ(device.start_service().status, 0);
  ASSERT_TRUE(eventually([&] {
    for (const pid_t pid : device.module_processes()) {
      std::error_code gone;
      if (fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", gone) == device.daemon()) return true;
    }
    return false;
  }));

  const ShellRun run = device.uninstall();
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(eventually([&] { return device.module_processes().empty(); }, std::chrono::seconds(3)))
      << "the daemon or the loop that restarts it still runs";
  EXPECT_FALSE(fs::exists(device.log_path()));
  EXPECT_EQ(TempDir::read(device.config_path()), packed("config.toml"));
}

}  // namespace
}  // namespace quillon::test_support
