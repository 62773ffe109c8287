#include "harness/records.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <map>
#include <sstream>

#include "harness/device.h"
#include "harness/device_paths.h"

namespace fs = std::filesystem;

namespace quillon::e2e {
namespace {

std::string unescape(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
      out += '\\';
      ++i;
    } else if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
      unsigned value = 0;
      std::from_chars(text.data() + i + 2, text.data() + i + 4, value, 16);
      out += static_cast<char>(value);
      i += 3;
    } else {
      out += text[i];
    }
  }
  return out;
}

long to_long(std::string_view text) {
  long value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

int to_int(std::string_view text) { return static_cast<int>(to_long(text)); }

// What each line of a record sets: "<key> <value>".
using FieldSetter = void (*)(Call&, const std::string&);
const std::map<std::string_view, FieldSetter> kRecordFields = {
    {"arg", [](Call& c, const std::string& v) { c.args.push_back(v); }},
    {"shell", [](Call& c, const std::string& v) { c.shell.push_back(v); }},
    {"env.pid", [](Call& c, const std::string& v) { c.pid = v; }},
    {"env.pkg", [](Call& c, const std::string& v) { c.pkg = v; }},
    {"env.E2E_INHERITED", [](Call& c, const std::string& v) { c.inherited = v; }},
    {"env.pid.count", [](Call& c, const std::string& v) { c.pid_count = to_int(v); }},
    {"env.pkg.count", [](Call& c, const std::string& v) { c.pkg_count = to_int(v); }},
    {"fd", [](Call& c, const std::string& v) { c.fds.emplace_back(to_int(v), v.substr(v.find(' ') + 1)); }},
    {"start", [](Call& c, const std::string& v) { c.start = to_long(v); }},
    {"sigign", [](Call& c, const std::string& v) { c.sigign = v; }},
    {"sigblk", [](Call& c, const std::string& v) { c.sigblk = v; }},
    {"cwd", [](Call& c, const std::string& v) { c.cwd = v; }},
    {"pgid", [](Call& c, const std::string& v) { c.pgid = to_long(v); }},
    {"process", [](Call& c, const std::string& v) { c.process = to_long(v); }},
};

Call parse_call(const std::string& record) {
  Call call;
  std::istringstream lines(record);
  for (std::string line; std::getline(lines, line);) {
    const auto space = line.find(' ');
    const auto field = kRecordFields.find(std::string_view(line).substr(0, space));
    if (field != kRecordFields.end())
      field->second(call, space == std::string::npos ? "" : unescape(line.substr(space + 1)));
  }
  std::sort(call.fds.begin(), call.fds.end());
  return call;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

Call read_call(const fs::path& record) { return parse_call(read_host_file(record)); }

std::string read_host_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

Result read_records(const Device& device) {
  Result result;
  const std::string state(paths::kState);
  for (const auto& line : lines_of(read_host_file(device.host_path(state + "/ticks.log")))) {
    std::istringstream fields(line);
    Tick tick;
    fields >> tick.n >> tick.start >> tick.sigign >> tick.zombies >> tick.daemon_fds;
    result.ticks.push_back(tick);
  }
  result.dumpsys_calls = lines_of(read_host_file(device.host_path(state + "/calls.log")));
  result.harness_errors = read_host_file(device.host_path(state + "/dumpsys.err"));

  std::vector<fs::path> records;
  for (const auto& entry : fs::directory_iterator(device.host_path(paths::kCalls)))
    if (entry.path().extension() == ".rec") records.push_back(entry.path());
  for (const auto& path : records) result.calls.push_back(read_call(path));
  std::sort(result.calls.begin(), result.calls.end(), [](const Call& a, const Call& b) {
    return a.start != b.start ? a.start < b.start : a.process < b.process;
  });
  // A script started in tick n began after that tick's visible-apps run and
  // before the next one (a whole second of sleep later).
  for (auto& call : result.calls)
    for (const auto& tick : result.ticks)
      if (tick.start <= call.start) call.tick = tick.n;

  for (int k = 0; k < result.ticks_begun(); ++k) {
    Publication pub;
    const std::string base = state + "/pub." + std::to_string(k);
    if (device.exists(base + ".pkg")) pub.pkg = read_host_file(device.host_path(base + ".pkg"));
    if (device.exists(base + ".pid")) pub.pid = read_host_file(device.host_path(base + ".pid"));
    result.published[k] = pub;
  }
  return result;
}

std::string read_publication_writes(int inotify_fd) {
  std::string names;
  alignas(inotify_event) char buffer[4096];
  for (ssize_t length; (length = ::read(inotify_fd, buffer, sizeof buffer)) > 0;) {
    for (ssize_t at = 0; at < length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      if (event->len > 0) names += (names.empty() ? "" : " ") + std::string(event->name);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  return names;
}

}  // namespace quillon::e2e
