/*
 * Builds a throwaway device in a temporary folder and runs the module's scripts against it. The
 * constructor lays out the tree and the stub tools, and environment() puts them before the host's
 * for each script. Scripts run either through run_shell, which captures output up to a deadline,
 * or through start_service, which gives them a process group to be killed later. Tests then
 * observe the result through the status file and through /proc, usually by polling, since the
 * daemon works in the background.
 */
#include "packaging/module_env.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

namespace quillon::test_support {
namespace fs = std::filesystem;

std::string module_zip_path() {
  if (const char* given = std::getenv("QUILLON_MODULE_ZIP"); given && *given) return given;
  return QUILLON_SOURCE_DIR "/dist/quillon-" QUILLON_VERSION ".zip";
}

std::optional<std::string> module_zip_missing() {
  const std::string zip = module_zip_path();
  if (fs::exists(zip)) return std::nullopt;
  // `make check` leaves the reason when it could not build the zip.
  std::string why = TempDir::read(QUILLON_BUILD_DIR "/module-zip-skipped");
  if (why.empty()) why = "`make dist` builds it\n";
  return "no module zip at " + zip + ": " + why;
}

std::optional<std::string> busybox_missing() {
  if (std::system("command -v busybox >/dev/null 2>&1") == 0) return std::nullopt;
  return std::string(
      "busybox is not installed (as root: apt-get install busybox); the module's scripts run under BusyBox "
      "ash "
      "on a phone");
}

// The condition is tried before the clock is looked at, so it runs at least once even with a zero
// timeout, and once more after the last sleep. A slow condition can overrun the timeout.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// A failure or skip in SetUp keeps the test body from running, so tests can rely on the unpacked
// files.
void ModuleZipTest::SetUp() {
  zip_ = module_zip_path();
  if (const auto why = module_zip_missing()) {
    // Pointed at a zip explicitly (CI), the zip must be there.
    if (std::getenv("QUILLON_MODULE_ZIP")) FAIL() << *why;
    GTEST_SKIP() << *why;
  }
  const std::string command = "unzip -q -o '" + zip_ + "' -d '" + unpacked() + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

namespace {

// Reads the shell's output until it is closed, or until the deadline: a
// script that leaves a background process holding its output would
// otherwise keep a caller who reads to the end, as a root manager does,
// waiting for as long as that process lives.
ShellRun run_shell(const std::string& command) {
  constexpr int kDeadlineMs = 60'000;
  ShellRun run;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return run;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDeadlineMs);
  pollfd output{::fileno(pipe), POLLIN, 0};
  for (;;) {
    // Worked out anew each round, so a script that keeps printing a little cannot stretch the
    // total wait beyond the deadline.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || ::poll(&output, 1, static_cast<int>(left.count())) == 0) {
      run.output_closed = false;
      break;
    }
    char buffer[4096];
    const ssize_t got = ::read(output.fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    run.output.append(buffer, static_cast<size_t>(got));
  }
  // This waits for the shell itself, not for background processes it left behind. A shell ended by
  // a signal keeps the status at -1.
  const int status = ::pclose(pipe);
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  return run;
}

// An unreadable link or a process that has gone gives an empty string, which then matches no
// daemon path.
std::string read_link(const fs::path& link) {
  std::error_code error;
  const auto target = fs::read_symlink(link, error);
  return error ? std::string() : target.string();
}

// A file under /proc/<pid>, or nothing once the process is gone: a process
// that exits while it is read makes the read fail with ESRCH, which the
// standard streams would throw.
std::string read_proc(const fs::path& file) {
  std::string text;
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[4096];
  for (ssize_t got = 0; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<size_t>(got));
  ::close(fd);
  return text;
}

// A process whose stat can't be read counts as a zombie, so callers drop it. In "12 (a) b) Z" the
// last parenthesis is at index 8 and the state at 10.
bool is_zombie(const fs::path& proc) {
  const std::string stat = read_proc(proc / "stat");
  // The state follows the command name, which is in parentheses and may hold any byte.
  const auto close = stat.rfind(')');
  return close == std::string::npos || stat.size() < close + 3 || stat[close + 2] == 'Z';
}

void make_executable(const std::string& file) {
  fs::permissions(file, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
}

}  // namespace

SimulatedDevice::SimulatedDevice() {
  // There is no Android folder yet, so the device starts with its storage locked.
  fs::create_directories(path("root/data/media/0"));
  fs::create_directories(path("root/dev"));
  fs::create_directories(path("modules"));
  fs::create_directories(path("bin"));
  fs::create_directories(path("busybox"));
  // The stub reads the table at each call, so set_prop also reaches scripts that are already
  // running. An unknown name prints nothing.
  make_executable(dir_.write("bin/getprop", "#!/bin/sh\nsed -n \"s/^$1=//p\" '" + path("props") + "'\n"));
  // No process of the host is one of the simulated device's.
  make_executable(dir_.write("bin/pidof", "#!/bin/sh\nexit 1\n"));
  // The screen is on.
  make_executable(dir_.write(
      "bin/dumpsys", "#!/bin/sh\n[ \"$2\" = policy ] && echo 'screenState=SCREEN_STATE_ON'\nexit 0\n"));
  // BusyBox's applets come before the host's tools, as the root manager's
  // BusyBox does for its scripts.
  const std::string applets = "busybox --install -s '" + path("busybox") + "' 2>/dev/null";
  (void)std::system(applets.c_str());
  set_prop("ro.product.cpu.abi", "arm64-v8a");
  set_prop("sys.boot_completed", "1");
}

SimulatedDevice::~SimulatedDevice() {
  // A negative number signals the whole process group, including children that outlived the
  // script.
  for (const pid_t group : groups_) ::kill(-group, SIGKILL);
  // A supervisor that action.sh started runs in no group of ours.
  for (const pid_t pid : module_processes()) ::kill(pid, SIGKILL);
  // The scan above lists daemons too. This second one catches a daemon that a supervisor started
  // after that listing and before it was killed.
  for (const pid_t pid : daemon_processes()) ::kill(pid, SIGKILL);
}

std::string SimulatedDevice::config_path() const {
  return root() + "/data/media/0/Android/quillon/config.toml";
}

std::string SimulatedDevice::log_path() const { return root() + "/data/media/0/Android/quillon/quillon.log"; }

void SimulatedDevice::set_prop(const std::string& name, const std::string& value) {
  props_[name] = value;
  std::string text;
  for (const auto& [key, prop] : props_) text.append(key).append("=").append(prop).append("\n");
  // Replaced whole, so a getprop running meanwhile never reads half a table.
  dir_.write("props.new", text);
  fs::rename(path("props.new"), path("props"));
}

void SimulatedDevice::unlock_storage() { fs::create_directories(root() + "/data/media/0/Android"); }

// The locked storage shows encrypted names: the real ones are out of reach.
void SimulatedDevice::lock_storage() {
  const fs::path android = root() + "/data/media/0/Android";
  // Storage that is already locked is left alone, so reboot() also works before the first unlock.
  if (fs::exists(android)) fs::rename(android, root() + "/data/media/0/ENCRYPTED-Android");
}

void SimulatedDevice::install_profile() {
  dir_.write("root/data/powercfg.json", R"({"entry": "/data/powercfg.sh", "features": [true, false]})");
  make_executable(dir_.write("root/data/powercfg.sh", "#!/bin/sh\n"));
}

void SimulatedDevice::reboot() {
  for (const pid_t group : groups_) ::kill(-group, SIGKILL);
  // Forgotten so that the destructor does not signal these numbers again, when they may belong to
  // other processes.
  groups_.clear();
  lock_storage();
  // The status file lives under /dev, so it goes too and a test can't mistake the previous boot's
  // state for the new one.
  fs::remove_all(root() + "/dev");
  fs::create_directories(root() + "/dev");
}

void SimulatedDevice::set_flag(const std::string& name, bool present) {
  const std::string flag = module_dir() + "/" + name;
  if (present) {
    std::ofstream{flag};
  } else {
    fs::remove(flag);
  }
}

std::string SimulatedDevice::environment() const {
  // Written as assignments in front of a command, so they hold for that command alone. The stubs
  // precede the applets, or BusyBox's own pidof would see the host's processes.
  return "PATH='" + path("bin") + "':'" + path("busybox") + "':\"$PATH\" QUILLON_ROOT='" + root() + "'";
}

std::string SimulatedDevice::busybox_script(const std::string& script) const {
  return environment() + " busybox ash '" + module_dir() + "/" + script + "'";
}

ShellRun SimulatedDevice::install(const std::string& zip) {
  return run_shell(environment() + " busybox ash '" QUILLON_FAKE_INSTALLER "' '" + zip + "' '" +
                   module_dir() + "'");
}

ShellRun SimulatedDevice::start_service() {
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // Group 0 means a new group numbered like the child's pid, which is why the pid can be stored in
  // groups_.
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // No pipe is attached, so a supervisor left running can't hold the caller up, and the run's
  // output stays empty. With exec, the pid waited for is the script's own.
  const std::string command = environment() + " exec busybox ash '" + module_dir() + "/service.sh'";
  const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
  pid_t pid = 0;
  ShellRun run;
  const int failed = ::posix_spawn(&pid, "/bin/sh", &actions, &attributes, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (failed) return run;
  // Recorded before the wait, because the group can outlive the script that leads it.
  groups_.push_back(pid);
  int status = 0;
  if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  return run;
}

ShellRun SimulatedDevice::action() { return run_shell(busybox_script("action.sh")); }

ShellRun SimulatedDevice::uninstall() { return run_shell(busybox_script("uninstall.sh")); }

Status SimulatedDevice::status() const {
  Status status;
  std::istringstream lines(TempDir::read(status_path()));
  for (std::string line; std::getline(lines, line);) {
    const auto equals = line.find('=');
    // Split at the first equals sign: "a=b=c" gives key a and value "b=c". A repeated key keeps
    // its last value.
    if (equals != std::string::npos) status[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return status;
}

bool SimulatedDevice::await_state(const std::string& state, std::chrono::milliseconds timeout) const {
  // A missing file or key reads as an empty state, so waiting can begin before the daemon has
  // written anything.
  return eventually([&] { return status()["state"] == state; }, timeout);
}

std::vector<std::string> SimulatedDevice::descriptions() const {
  std::vector<std::string> found;
  std::istringstream lines(TempDir::read(module_dir() + "/module.prop"));
  for (std::string line; std::getline(lines, line);) {
    // 12 is the length of "description=". Every such line is kept, so a test can notice
    // duplicates.
    if (line.starts_with("description=")) found.push_back(line.substr(12));
  }
  return found;
}

std::vector<pid_t> SimulatedDevice::module_processes() const { return processes(true); }

std::vector<pid_t> SimulatedDevice::daemon_processes() const { return processes(false); }

std::vector<pid_t> SimulatedDevice::processes(bool with_service) const {
  std::vector<pid_t> found;
  // An empty string would be found in every command line, so a control byte that paths and
  // arguments don't normally hold stands for no service.
  const std::string service = with_service ? module_dir() + "/service.sh" : std::string("\1");
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string command_line = read_proc(entry.path() / "cmdline");
    // Arguments in cmdline end with a zero byte, so searching for the daemon's path with that byte
    // does not match quillon-check, whose path begins the same way.
    const bool runs_module = read_link(entry.path() / "exe") == daemon() ||
                             command_line.find(service) != std::string::npos ||
                             command_line.find(daemon() + '\0') != std::string::npos;
    if (runs_module && !is_zombie(entry.path())) found.push_back(std::stoi(name));
  }
  return found;
}

std::optional<pid_t> SimulatedDevice::daemon_pid() const {
  const std::string pid = status()["pid"];
  // Only digits may pass, since the text becomes part of a /proc path and is then parsed by stoi,
  // which throws on other text.
  if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  const fs::path proc = "/proc/" + pid;
  const std::string command_line = read_proc(proc / "cmdline");
  // The status file can outlive its daemon and the pid can be reused, so the process must still
  // name the daemon's path.
  if (command_line.find(daemon()) == std::string::npos || is_zombie(proc)) return std::nullopt;
  return std::stoi(pid);
}

}  // namespace quillon::test_support
