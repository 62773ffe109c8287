#include "harness/records.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <fstream>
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

Call parse_call(const std::string& record) {
  Call call;
  std::istringstream lines(record);
  for (std::string line; std::getline(lines, line);) {
    const auto space = line.find(' ');
    const std::string key = line.substr(0, space);
    const std::string value = space == std::string::npos ? "" : unescape(line.substr(space + 1));
    if (key == "arg")
      call.args.push_back(value);
    else if (key == "shell")
      call.shell.push_back(value);
    else if (key == "env.pid")
      call.pid = value;
    else if (key == "env.pkg")
      call.pkg = value;
    else if (key == "env.E2E_INHERITED")
      call.inherited = value;
    else if (key == "env.pid.count")
      call.pid_count = static_cast<int>(to_long(value));
    else if (key == "env.pkg.count")
      call.pkg_count = static_cast<int>(to_long(value));
    else if (key == "fd")
      call.fds.emplace_back(static_cast<int>(to_long(value)), value.substr(value.find(' ') + 1));
    else if (key == "start")
      call.start = to_long(value);
    else if (key == "sigign")
      call.sigign = value;
    else if (key == "sigblk")
      call.sigblk = value;
    else if (key == "cwd")
      call.cwd = value;
    else if (key == "pgid")
      call.pgid = to_long(value);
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
  for (const auto& path : records) result.calls.push_back(parse_call(read_host_file(path)));
  std::stable_sort(result.calls.begin(), result.calls.end(),
                   [](const Call& a, const Call& b) { return a.start < b.start; });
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
