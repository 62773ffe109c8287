/*
 * Builds a directory tree that serves as the device's root: a tmpfs on a new temporary directory,
 * with host system trees bound into it, test tools copied in and default files written. Before a
 * run, install() turns a Scenario into one directory of files per tick, and install_daemon() binds
 * the binary into place. Device paths are absolute and host_path() maps them below root_. The
 * process must already be in a private mount namespace, or the mounts would show on the host. They
 * all lie below top_, so detaching that one mount undoes them together.
 */
#include "harness/device.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "harness/defaults.h"
#include "harness/device_paths.h"
#include "harness/error.h"
#include "harness/scenario.h"

namespace fs = std::filesystem;

namespace quillon::e2e {

void throw_os(const std::string& what, int errnum) {
  throw HarnessError(what + ": " + std::strerror(errnum));
}

namespace {

void mount_or_throw(const char* source, const fs::path& target, const char* type, unsigned long flags,
                    const char* data = nullptr) {
  if (::mount(source, target.c_str(), type, flags, data) != 0)
    throw_os("mount " + std::string(source != nullptr ? source : "") + " on " + target.string(), errno);
}

void bind_read_only(const fs::path& source, const fs::path& target) {
  mount_or_throw(source.c_str(), target, nullptr, MS_BIND | MS_REC);
  // The kernel ignores MS_RDONLY while it creates a bind mount, so making it read-only takes this
  // second, remounting call.
  mount_or_throw(nullptr, target, nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY | MS_REC);
}

void write_host_file(const fs::path& path, std::string_view content, mode_t mode) {
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    // Flushing here turns a failed open or a full disk into an exception; the destructor would
    // swallow the error.
    if (!out.flush()) throw HarnessError("cannot write " + path.string());
  }
  // A new file's mode is cut by the umask and an existing file keeps its old one, so the mode is
  // set explicitly.
  if (::chmod(path.c_str(), mode) != 0) throw_os("chmod " + path.string(), errno);
}

void copy_host_file(const fs::path& from, const fs::path& to, mode_t mode) {
  std::ifstream in(from, std::ios::binary);
  if (!in) throw HarnessError("cannot read " + from.string());
  std::ostringstream content;
  content << in.rdbuf();
  write_host_file(to, content.str(), mode);
}

// The host directories the daemon, the shell and the tools need; on a
// merged-/usr system most of them are symbolic links into /usr.
constexpr const char* kHostTrees[] = {"usr", "bin", "sbin", "lib", "lib32", "lib64", "libx32", "etc"};

}  // namespace

Device::Device(DaemonBinary binary) : binary_(std::move(binary)) {
  // A writable array, because mkdtemp puts the chosen name in place of the X's.
  char name[] = "/tmp/quillon-e2e.XXXXXX";
  if (::mkdtemp(name) == nullptr) throw_os("mkdtemp", errno);
  top_ = name;
  try {
    // Mounted before anything is created, so that all content lands in the tmpfs. MS_NODEV is left
    // out: nodes from make_char_device() could not be opened with it.
    mount_or_throw("tmpfs", top_, "tmpfs", MS_NOSUID, "mode=0755");
    root_ = top_ / "root";
    fs::create_directories(root_);
    fs::create_directories(output_dir());
    bind_host_tree();
    install_tools();
    write(paths::kDescriptor, descriptor());
    write(paths::kConfig, ConfigText{}.str());
    write(paths::kBattery, "Discharging\n");
  } catch (...) {
    remove_top();  // no destructor runs for a half-built device
    throw;
  }
}

Device::~Device() { remove_top(); }

// The lazy unmount takes the bind mounts below along and works even while files are open. What
// remains is the empty directory from mkdtemp, which rmdir can remove.
void Device::remove_top() {
  ::umount2(top_.c_str(), MNT_DETACH);
  ::rmdir(top_.c_str());
}

void Device::bind_host_tree() {
  for (const char* name : kHostTrees) {
    const fs::path host = fs::path("/") / name;
    const fs::path inside = root_ / name;
    std::error_code error;
    // Does not follow links: on a merged-/usr host, /bin is seen as a link to usr/bin and
    // recreated as one, and it then resolves inside the device's own usr.
    const auto status = fs::symlink_status(host, error);
    if (error || !fs::exists(status)) continue;
    if (fs::is_symlink(status)) {
      fs::create_symlink(fs::read_symlink(host), inside);
    } else if (fs::is_directory(status)) {
      fs::create_directory(inside);
      bind_read_only(host, inside);
    }
  }
  fs::create_directory(root_ / "proc");
  bind_read_only("/proc", root_ / "proc");
  make_dir("/dev", 0755);
  // A bind mount needs an existing target, so an empty regular file is put there for the host's
  // null device to cover.
  write("/dev/null", "");
  mount_or_throw("/dev/null", root_ / "dev/null", nullptr, MS_BIND);
  make_dir("/tmp", 01777);
  for (std::string_view dir :
       {std::string_view("/data"), paths::kConfigDir, std::string_view("/sys/class/power_supply/battery")})
    fs::create_directories(host_path(dir));
}

void Device::install_tools() {
  // The directories come first because copy_host_file() does not create parents.
  for (std::string_view dir :
       {paths::kToolsDir, std::string_view("/e2e/lib"), std::string_view("/e2e/daemon"), paths::kTicks,
        paths::kState, paths::kCalls, paths::kFiles})
    fs::create_directories(host_path(dir));
  copy_host_file(QUILLON_E2E_DUMPSYS, host_path(paths::kDumpsys), 0755);
  copy_host_file(QUILLON_E2E_RECORDER, host_path(paths::kProfileScript), 0755);
  copy_host_file(QUILLON_E2E_SHIM, host_path(paths::kShim), 0644);
}

void Device::install_daemon() {
  // A second pass would fail, as the write below would hit the read-only bind mount of the first.
  if (daemon_installed_) return;
  write(paths::kDaemon, "", 0755);
  bind_read_only(binary_.path, host_path(paths::kDaemon));
  if (!binary_.emulator.empty()) {
    write(paths::kEmulator, "", 0755);
    bind_read_only(binary_.emulator, host_path(paths::kEmulator));
  }
  daemon_installed_ = true;
}

void Device::install(const Scenario& scenario) {
  for (std::string_view dir : {paths::kTicks, paths::kState, paths::kCalls, paths::kFiles}) {
    // Clears what an earlier scenario or run left, so old ticks and recorded calls cannot mix with
    // the new ones.
    fs::remove_all(host_path(dir));
    fs::create_directories(host_path(dir));
  }
  const std::string ticks(paths::kTicks);
  const std::string state(paths::kState);
  fs::create_directories(host_path(ticks + "/0"));
  // Tick 0 is the start-up state, no app and the screen on. Later ticks get an output file only
  // where the scenario sets one.
  write(ticks + "/0/apps", no_app_output());
  write(ticks + "/0/policy", policy_output(true));
  for (const char* name : {"/tick", "/apps.from", "/policy.from"}) write(state + name, "0\n");
  int file_number = 0;
  for (const auto& [n, tick] : scenario.ticks()) {
    const std::string dir = ticks + "/" + std::to_string(n);
    fs::create_directories(host_path(dir));
    if (tick.apps) write(dir + "/apps", *tick.apps);
    if (tick.policy) write(dir + "/policy", *tick.policy);
    std::string action;
    for (const auto& step : tick.steps) {
      // With content, shell holds the redirection target: the first such step becomes "cat", the
      // stored file 1, ">" and the target. Keeping the content in a file spares it any shell
      // quoting, and numbering across all ticks keeps the names distinct. Without content, shell
      // is a command line used as it stands.
      if (step.content) {
        const std::string stored = std::string(paths::kFiles) + "/" + std::to_string(++file_number);
        write(stored, *step.content);
        action += "cat " + stored + " > " + step.shell + "\n";
      } else {
        action += step.shell + "\n";
      }
    }
    if (!action.empty()) write(dir + "/action", action);
    if (!tick.after_apps.empty()) write(dir + "/apps.after", tick.after_apps + "\n");
    if (!tick.after_policy.empty()) write(dir + "/policy.after", tick.after_policy + "\n");
  }
  if (scenario.last_tick()) write(ticks + "/stop", std::to_string(*scenario.last_tick()) + "\n");
}

fs::path Device::host_path(std::string_view device_path) const {
  if (!device_path.starts_with('/'))
    throw HarnessError("device paths are absolute: " + std::string(device_path));
  // The leading slash must go: appending an absolute path to root_ would discard root_ and name a
  // host file.
  return root_ / device_path.substr(1);
}

void Device::write(std::string_view device_path, std::string_view content, mode_t mode) {
  const fs::path path = host_path(device_path);
  fs::create_directories(path.parent_path());
  // Truncates in place, so an existing file keeps its inode and its hard links see the new
  // content; replace() gives the path a new inode.
  write_host_file(path, content, mode);
}

std::optional<std::string> Device::read(std::string_view device_path) const {
  std::ifstream in(host_path(device_path), std::ios::binary);
  // A file that cannot be opened gives nullopt, while an empty one gives an empty string.
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

bool Device::exists(std::string_view device_path) const {
  std::error_code error;
  // Links are not followed, so a dangling one exists; a failed lookup counts as absent.
  return fs::exists(fs::symlink_status(host_path(device_path), error));
}

void Device::remove(std::string_view device_path) { fs::remove(host_path(device_path)); }

void Device::make_dir(std::string_view device_path, mode_t mode) {
  const fs::path path = host_path(device_path);
  fs::create_directories(path.parent_path());
  // An existing directory is accepted and gets the requested mode below; the chmod also restores
  // bits the umask removed.
  if (::mkdir(path.c_str(), mode) != 0 && errno != EEXIST) throw_os("mkdir " + path.string(), errno);
  if (::chmod(path.c_str(), mode) != 0) throw_os("chmod " + path.string(), errno);
}

void Device::make_symlink(std::string_view target, std::string_view device_path) {
  const fs::path path = host_path(device_path);
  fs::create_directories(path.parent_path());
  // The target is stored as given, not mapped through host_path(), so an absolute one resolves
  // against the root of the process that follows it.
  fs::create_symlink(std::string(target), path);
}

void Device::make_fifo(std::string_view device_path) {
  const fs::path path = host_path(device_path);
  fs::create_directories(path.parent_path());
  if (::mkfifo(path.c_str(), 0644) != 0) throw_os("mkfifo " + path.string(), errno);
}

}  // namespace quillon::e2e

namespace quillon::e2e {

void Device::make_hard_link(std::string_view existing, std::string_view device_path) {
  // Creates no parent directories, unlike its neighbours: both the file and the new name's
  // directory must exist.
  fs::create_hard_link(host_path(existing), host_path(device_path));
}

void Device::make_char_device(std::string_view device_path, unsigned major, unsigned minor) {
  const fs::path path = host_path(device_path);
  fs::create_directories(path.parent_path());
  if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(major, minor)) != 0)
    throw_os("mknod " + path.string(), errno);
}

void Device::replace(std::string_view device_path, std::string_view content) {
  const fs::path path = host_path(device_path);
  // The temporary file sits in the same directory, so the rename stays within one filesystem and
  // is atomic: a reader finds the old content or the new, never a part. For config.toml the name
  // is .config.toml.new.
  const fs::path temporary = path.parent_path() / ("." + path.filename().string() + ".new");
  write_host_file(temporary, content, 0644);
  fs::rename(temporary, path);
}

}  // namespace quillon::e2e
