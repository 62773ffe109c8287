#include "packaging/module_env.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace quillon::test_support {
namespace fs = std::filesystem;

std::string module_zip_path() {
  if (const char* given = std::getenv("QUILLON_MODULE_ZIP"); given && *given) return given;
  return QUILLON_SOURCE_DIR "/dist/quillon-" QUILLON_VERSION ".zip";
}

bool module_zip_required() {
  const char* given = std::getenv("QUILLON_MODULE_ZIP");
  return given && *given;
}

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

namespace {

ShellRun run_shell(const std::string& command) {
  ShellRun run;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, got);
  const int status = ::pclose(pipe);
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  return run;
}

std::string read_link(const fs::path& link) {
  std::error_code error;
  const auto target = fs::read_symlink(link, error);
  return error ? std::string() : target.string();
}

bool is_zombie(const fs::path& proc) {
  const std::string stat = TempDir::read((proc / "stat").string());
  // The state follows the command name, which is in parentheses and may hold any byte.
  const auto close = stat.rfind(')');
  return close == std::string::npos || stat.size() < close + 3 || stat[close + 2] == 'Z';
}

}  // namespace

SimulatedDevice::SimulatedDevice() {
  fs::create_directories(path("root/data/media/0"));
  fs::create_directories(path("modules"));
  fs::create_directories(path("bin"));
  const std::string getprop =
      dir_.write("bin/getprop", "#!/bin/sh\nsed -n \"s/^$1=//p\" '" + path("props") + "'\n");
  fs::permissions(getprop, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  set_prop("ro.product.cpu.abi", "arm64-v8a");
  set_prop("sys.boot_completed", "1");
}

SimulatedDevice::~SimulatedDevice() {
  for (const pid_t group : groups_) ::kill(-group, SIGKILL);
}

std::string SimulatedDevice::config_path() const {
  return root() + "/data/media/0/Android/quillon/config.toml";
}

std::string SimulatedDevice::log_path() const { return root() + "/data/media/0/Android/quillon/quillon.log"; }

void SimulatedDevice::set_prop(const std::string& name, const std::string& value) {
  props_[name] = value;
  std::string text;
  for (const auto& [key, prop] : props_) text += key + "=" + prop + "\n";
  // Replaced whole, so a getprop running meanwhile never reads half a table.
  dir_.write("props.new", text);
  fs::rename(path("props.new"), path("props"));
}

void SimulatedDevice::unlock_storage() { fs::create_directories(root() + "/data/media/0/Android"); }

void SimulatedDevice::lock_storage() { fs::remove_all(root() + "/data/media/0/Android"); }

std::string SimulatedDevice::environment() const {
  return "PATH='" + path("bin") + "':\"$PATH\" QUILLON_ROOT='" + root() + "'";
}

ShellRun SimulatedDevice::install(const std::string& zip) {
  return run_shell(environment() + " sh '" QUILLON_FAKE_INSTALLER "' '" + zip + "' '" + module_dir() + "'");
}

ShellRun SimulatedDevice::start_service() {
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  const std::string command = environment() + " exec sh '" + module_dir() + "/service.sh'";
  const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
  pid_t pid = 0;
  ShellRun run;
  const int failed = ::posix_spawn(&pid, "/bin/sh", &actions, &attributes, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (failed) return run;
  groups_.push_back(pid);
  int status = 0;
  if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  return run;
}

ShellRun SimulatedDevice::uninstall() {
  return run_shell(environment() + " sh '" + module_dir() + "/uninstall.sh'");
}

std::vector<pid_t> SimulatedDevice::module_processes() const {
  std::vector<pid_t> found;
  const std::string service = module_dir() + "/service.sh";
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string command_line = TempDir::read((entry.path() / "cmdline").string());
    const bool runs_module =
        read_link(entry.path() / "exe") == daemon() || command_line.find(service) != std::string::npos;
    if (runs_module && !is_zombie(entry.path())) found.push_back(std::stoi(name));
  }
  return found;
}

}  // namespace quillon::test_support
