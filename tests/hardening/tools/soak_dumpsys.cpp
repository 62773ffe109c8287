// The soak's dumpsys: a compiled, static stand-in for the harness's shell
// script, cheap enough to answer 200,000 calls. It keeps the harness's
// conventions (the tick counter, ticks.log, calls.log, the stop marker, the
// record lines of harness/record_line.h) so that the harness's records and
// checks apply, and answers from the soak's
// plan instead of per-tick files.
//
// A visible-apps call opens the next tick: it counts it, looks at the daemon
// (its descriptors, resident memory, unreaped children, the publication
// files), makes the tick's device changes and answers. A policy call only
// answers.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "harness/record_line.h"
#include "soak/plan.h"

namespace {

using namespace quillon::soak;

constexpr const char* kCounter = "/e2e/state/tick";
constexpr const char* kCounterNew = "/e2e/state/.tick.new";
constexpr const char* kTicksLog = "/e2e/state/ticks.log";
constexpr const char* kDumpsysLog = "/e2e/state/calls.log";
constexpr const char* kErrors = "/e2e/state/dumpsys.err";
constexpr const char* kStopped = "/e2e/state/stopped";
constexpr const char* kPreviousFds = "/e2e/soak/fds.last";
constexpr const char* kConfig = "/data/media/0/Android/quillon/config.toml";
constexpr const char* kBattery = "/sys/class/power_supply/battery/status";

std::string read_file(const std::string& path) {
  std::string out;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return out;
  char buffer[4096];
  for (ssize_t n = 0; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
    out.append(buffer, static_cast<size_t>(n));
  ::close(fd);
  return out;
}

void report(const std::string& what) {
  const int fd = ::open(kErrors, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const std::string line = what + ": " + std::strerror(errno) + "\n";
  (void)!::write(fd, line.data(), line.size());
  ::close(fd);
}

bool write_fd_all(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t n = ::write(fd, content.data(), content.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    content.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

void write_file(const char* path, std::string_view content, int flags = O_TRUNC) {
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0644);
  if (fd < 0 || !write_fd_all(fd, content)) report(std::string("writing ") + path);
  if (fd >= 0) ::close(fd);
}

void rename_into_place(std::string_view content) {
  write_file(kTempConfig, content);
  if (::rename(kTempConfig, kConfig) != 0) report("renaming over the configuration");
}

// Field `field` (counted from 1) of a /proc/<pid>/stat line; the command
// name, field 2, is the only one that may hold spaces.
long stat_field(const std::string& stat, int field) {
  size_t at = stat.rfind(')');
  if (at == std::string::npos) return -1;
  for (int i = 2; i < field; ++i) {
    at = stat.find(' ', at + 1);
    if (at == std::string::npos) return -1;
  }
  return std::strtol(stat.c_str() + at + 1, nullptr, 10);
}

std::string status_value(const std::string& status, std::string_view key) {
  const size_t at = status.find(key);
  if (at == std::string::npos) return "?";
  const size_t begin = status.find_first_not_of(" \t", at + key.size());
  const size_t end = status.find_first_of(" \n", begin);
  return status.substr(begin, end - begin);
}

std::string pipe_name(int fd) {
  struct stat info{};
  if (::fstat(fd, &info) != 0) return "?";
  return "pipe:[" + std::to_string(info.st_ino) + "]";
}

int occurrences(const std::string& text, const std::string& what) {
  int found = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++found;
  return found;
}

// The count, and what each descriptor refers to.
int descriptors_of(pid_t pid, std::string& targets) {
  const std::string base = "/proc/" + std::to_string(pid) + "/fd";
  DIR* dir = ::opendir(base.c_str());
  if (dir == nullptr) return -1;
  int count = 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    ++count;
    char target[256] = {};
    const ssize_t n = ::readlink((base + "/" + entry->d_name).c_str(), target, sizeof target - 1);
    targets += std::string(" ") + entry->d_name + "=" + (n > 0 ? target : "?");
  }
  ::closedir(dir);
  return count;
}

// " 3=pipe:[123] 4=anon_inode:inotify" -> "anon_inode:inotify pipe", sorted.
std::string kinds_of(const std::string& targets) {
  std::vector<std::string> kinds;
  for (size_t at = targets.find('='); at != std::string::npos; at = targets.find('=', at + 1)) {
    const size_t end = targets.find(' ', at);
    std::string kind = targets.substr(at + 1, end - at - 1);
    kind = kind.substr(0, kind.find(":["));
    kinds.push_back(kind);
  }
  std::sort(kinds.begin(), kinds.end());
  std::string out;
  for (const auto& kind : kinds) out += kind + " ";
  return out;
}

// The daemon's finished but unreaped children, by pid (this process aside).
std::string zombies_of(pid_t daemon, int& count) {
  const std::string parent = std::to_string(daemon);
  const std::string kids = read_file("/proc/" + parent + "/task/" + parent + "/children");
  std::string pids;
  count = 0;
  for (size_t at = 0; at < kids.size();) {
    const size_t end = kids.find(' ', at);
    const std::string kid = kids.substr(at, end - at);
    at = end == std::string::npos ? kids.size() : end + 1;
    if (kid.empty() || kid == std::to_string(::getpid())) continue;
    const std::string stat = read_file("/proc/" + kid + "/stat");
    const size_t close = stat.rfind(')');
    if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z') {
      pids += " " + kid;
      ++count;
    }
  }
  return pids;
}

std::string shown_or_none(const std::string& path) {
  struct stat info{};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return "<none>";
  const std::string content = read_file(path);
  return content;
}

// One `tick` record per tick: the harness's five fields, then the soak's own.
void record_tick(int64_t n) {
  const pid_t daemon = ::getppid();
  const std::string own = read_file("/proc/self/stat");
  const std::string status = read_file("/proc/" + std::to_string(daemon) + "/status");
  int zombies = 0;
  const std::string zombie_pids = zombies_of(daemon, zombies);
  std::string targets;
  int descriptors = descriptors_of(daemon, targets);
  // The daemon closes its copies of our pipes' write ends just after the
  // spawn returns; a static tool can look before it has. Give it a moment.
  const std::string out_pipe = "=" + pipe_name(STDOUT_FILENO) + " ";
  const std::string err_pipe = "=" + pipe_name(STDERR_FILENO) + " ";
  const auto settled = [&] {
    const std::string all = targets + " ";
    return occurrences(all, out_pipe) == 1 && occurrences(all, err_pipe) == 1 &&
           all.find("=? ") == std::string::npos;
  };
  for (int wait = 0; wait < 500 && !settled(); ++wait) {
    ::usleep(100);
    targets.clear();
    descriptors = descriptors_of(daemon, targets);
  }
  // What the descriptors are, whenever their kinds change (pipes and
  // instances are new in every tick): for the report of a failure, without
  // a line of them for every tick.
  const std::string kinds = kinds_of(targets);
  if (kinds != read_file(kPreviousFds)) {
    write_file(kPreviousFds, kinds);
    write_file(kFdsLog, std::to_string(n) + targets + "\n", O_APPEND);
  }
  quillon::e2e::Record tick{.kind = "tick", .fields = {}};
  tick.add("n", std::to_string(n))
      .add("start", std::to_string(stat_field(own, 22)))
      .add("sigign", status_value(read_file("/proc/self/status"), "SigIgn:"))
      .add("zombies", std::to_string(zombies))
      .add("fds", std::to_string(descriptors))
      .add("rss", status_value(status, "VmRSS:"))
      .add("anon", status_value(status, "RssAnon:"))
      .add("pkg", shown_or_none("/dev/topapp_rs/pkg"))
      .add("pid", shown_or_none("/dev/topapp_rs/pid"));
  for (size_t at = 1; at < zombie_pids.size();) {
    const size_t end = std::min(zombie_pids.find(' ', at), zombie_pids.size());
    tick.add("zombie", zombie_pids.substr(at, end - at));
    at = end + 1;
  }
  const std::string line = quillon::e2e::format_record(tick) + "\n";
  write_file(kTicksLog, line, O_APPEND);
}

void change_config(uint64_t seed, int64_t n) {
  const ConfigStep step = config_step(seed, n);
  const Variant& v = variants()[step.variant];
  switch (step.action) {
    case Action::none:
      return;
    case Action::edit_in_place:
      return write_file(kConfig, render(v));
    case Action::save_by_rename:
      return rename_into_place(render(v));
    case Action::rewrite_same:
      return write_file(kConfig, render(variants()[variant_after(seed, n - 1)]));
    case Action::two_saves:
      write_file(kConfig, render(variants()[(step.variant + 1) % variants().size()]));
      return rename_into_place(render(v));
    case Action::invalid_syntax:
    case Action::invalid_mode:
    case Action::invalid_missing:
    case Action::invalid_utf8:
      // Saved the other way round from the fix that follows it.
      if (step.fix_by_rename) return write_file(kConfig, invalid_text(step.action, v));
      return rename_into_place(invalid_text(step.action, v));
    case Action::truncate_two_steps:
      return write_file(kConfig, "");
    case Action::remove_restore:
      if (::unlink(kConfig) != 0) report("removing the configuration");
      return;
    case Action::unlink_quietly:
      if (::link(kConfig, kConfigKeep) != 0 || ::unlink(kConfig) != 0) report("unlinking the configuration");
      return;
  }
}

int64_t read_counter() { return std::strtoll(read_file(kCounter).c_str(), nullptr, 10); }

}  // namespace

int main(int argc, char** argv) {
  const std::string call = argc == 3 ? std::string(argv[1]) + " " + argv[2] : "?";
  quillon::e2e::Record dumpsys_call{.kind = "dumpsys", .fields = {}};
  const auto log_call = [&](int64_t tick) {
    dumpsys_call.add("tick", std::to_string(tick));
    for (int i = 1; i < argc; ++i) dumpsys_call.add("arg", argv[i]);
    write_file(kDumpsysLog, quillon::e2e::format_record(dumpsys_call) + "\n", O_APPEND);
  };
  uint64_t seed = 0;
  long long last = 0;
  if (std::sscanf(read_file(kParams).c_str(), "%lu %lld", &seed, &last) != 2) {
    report("no soak parameters");
    return 1;
  }
  int64_t n = read_counter();
  std::string answer;
  if (call == "window visible-apps") {
    // Renamed into place: a script of the last tick may be reading it.
    write_file(kCounterNew, std::to_string(++n) + "\n");
    if (::rename(kCounterNew, kCounter) != 0) report("renaming the tick counter");
    log_call(n);
    record_tick(n);
    if (n > last) {
      write_file(kStopped, "");
      ::kill(::getppid(), SIGKILL);
      return 0;
    }
    if (battery_text(seed, n) != battery_text(seed, n - 1)) write_file(kBattery, battery_text(seed, n));
    change_config(seed, n);
    answer = visible_apps_text(app_shown(seed, n), seed, n);
  } else if (call == "window policy") {
    log_call(n);
    answer = policy_text(seed, n);
  } else {
    log_call(n);
    return 1;
  }
  return write_fd_all(STDOUT_FILENO, answer) ? 0 : 1;
}
