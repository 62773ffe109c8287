// The simulated device's profile script. Installed as /e2e/bin/profile and
// named by the descriptor's entry, it records how the daemon started it and
// exits at once: its arguments, "pid" and "pkg", the open descriptors it
// inherited, its signal dispositions, working directory and process group,
// and when it was started. One record per call, written whole under
// /e2e/calls/ (a temporary name, then a rename), since scripts of successive
// ticks may run side by side. The record is one `call` line of the harness's
// record format (harness/record_line.h). It writes nothing on its standard
// streams: they are the daemon's.
#include <dirent.h>
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "harness/record_line.h"

extern char** environ;

namespace {

constexpr const char* kCallsDir = "/e2e/calls";
constexpr const char* kTickCounter = "/e2e/state/tick";

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Listed before anything else is opened, so that only inherited descriptors
// show (and the one reading the listing, which is skipped).
std::vector<std::string> open_descriptors() {
  std::vector<std::string> lines;
  DIR* dir = ::opendir("/proc/self/fd");
  if (dir == nullptr) return {"error"};
  const int own = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == ".." || name == std::to_string(own)) continue;
    char target[PATH_MAX] = {};
    const ssize_t length = ::readlink(("/proc/self/fd/" + name).c_str(), target, sizeof target - 1);
    lines.push_back(name + ":" + (length > 0 ? std::string(target, static_cast<size_t>(length)) : "?"));
  }
  ::closedir(dir);
  return lines;
}

// The fields of /proc/<pid>/stat after the command name, which is the only
// one that may hold spaces; index 0 is the state (field 3).
std::vector<std::string> stat_fields(pid_t pid) {
  const std::string stat = read_text("/proc/" + std::to_string(pid) + "/stat");
  const auto close = stat.rfind(')');
  std::istringstream rest(close == std::string::npos ? std::string() : stat.substr(close + 1));
  std::vector<std::string> fields;
  for (std::string field; rest >> field;) fields.push_back(field);
  return fields;
}

// Field 22: when the process was created, in clock ticks since boot.
std::string start_time(pid_t pid) {
  const auto fields = stat_fields(pid);
  return fields.size() > 19 ? fields[19] : "?";
}

std::string command_name(pid_t pid) {
  std::string name = read_text("/proc/" + std::to_string(pid) + "/comm");
  if (!name.empty() && name.back() == '\n') name.pop_back();
  return name;
}

std::vector<std::string> command_line(pid_t pid) {
  const std::string raw = read_text("/proc/" + std::to_string(pid) + "/cmdline");
  std::vector<std::string> args;
  size_t begin = 0;
  for (size_t end = 0; (end = raw.find('\0', begin)) != std::string::npos; begin = end + 1)
    args.push_back(raw.substr(begin, end - begin));
  return args;
}

std::string status_field(std::string_view key) {
  std::istringstream status(read_text("/proc/self/status"));
  for (std::string line; std::getline(status, line);)
    if (line.starts_with(key)) return line.substr(line.find_first_not_of(" \t", key.size()));
  return "?";
}

void record_environment(quillon::e2e::Record& out, const std::string& name) {
  int count = 0;
  for (char** entry = environ; *entry != nullptr; ++entry)
    if (std::string_view(*entry).starts_with(std::string(name) + "=")) ++count;
  const char* value = ::getenv(std::string(name).c_str());
  out.add("env." + name + ".count", std::to_string(count));
  if (value != nullptr) out.add("env." + name, value);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> descriptors = open_descriptors();
  quillon::e2e::Record record{.kind = "call", .fields = {}};
  for (int i = 1; i < argc; ++i) record.add("arg", argv[i]);
  record_environment(record, "pid");
  record_environment(record, "pkg");
  record_environment(record, "E2E_INHERITED");
  for (const auto& fd : descriptors) record.add("fd", fd);

  // With an entry that the shell does not exec, the daemon started our
  // parent: its argument vector and start time are the ones of the call.
  const pid_t parent = ::getppid();
  pid_t spawned = ::getpid();
  if (command_name(parent) == "sh") {
    spawned = parent;
    for (const auto& arg : command_line(parent)) record.add("shell", arg);
  }
  record.add("start", start_time(spawned));
  std::string counter = read_text(kTickCounter);
  if (!counter.empty() && counter.back() == '\n') counter.pop_back();
  record.add("counter", counter);
  record.add("sigign", status_field("SigIgn:"));
  record.add("sigblk", status_field("SigBlk:"));
  char cwd[PATH_MAX] = {};
  record.add("cwd", ::getcwd(cwd, sizeof cwd) != nullptr ? cwd : "?");
  record.add("pgid", std::to_string(::getpgrp()));
  record.add("process", std::to_string(::getpid()));

  const std::string name = start_time(spawned) + "-" + std::to_string(::getpid());
  const std::string temporary = std::string(kCallsDir) + "/." + name;
  {
    std::ofstream out(temporary, std::ios::binary);
    out << quillon::e2e::format_record(record) << '\n';
    if (!out.flush()) return 1;
  }
  return std::rename(temporary.c_str(), (std::string(kCallsDir) + "/" + name + ".rec").c_str()) == 0 ? 0 : 1;
}
