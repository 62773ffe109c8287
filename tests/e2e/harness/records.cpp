/*
 * Turns the logs and record files left on the device into one Result. Each file goes through the
 * same line parser, and a line that doesn't fit adds to the error text while the reading goes on.
 * Ticks are read first, because they bound the number of publication snapshots and place the
 * script calls. A call belongs to the last logged tick that started no later than it did: with
 * ticks 1 and 2 starting at 500 and 600, a call at 630 gets tick 2 and one at 450 keeps tick 0.
 */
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
#include "harness/record_line.h"

namespace fs = std::filesystem;

namespace quillon::e2e {
namespace {

long to_long(std::string_view text) {
  // Stays 0 when the text is empty, has no leading number or overflows, so an absent field and a
  // real 0 look alike. Text after the digits is ignored, which the "fd" field relies on.
  long value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

int to_int(std::string_view text) { return static_cast<int>(to_long(text)); }

// What each field of a `call` record sets.
using FieldSetter = void (*)(Call&, const std::string&);
// Fields that may repeat append to a list, while for the others the last value wins. An "fd" value
// such as "1:/out" gives descriptor 1 and target "/out", the number ending at the colon. Without a
// colon, find() returns npos, npos + 1 wraps to 0 and the whole value becomes the target.
const std::map<std::string_view, FieldSetter> kCallFields = {
    {"arg", [](Call& c, const std::string& v) { c.args.push_back(v); }},
    {"shell", [](Call& c, const std::string& v) { c.shell.push_back(v); }},
    {"env.pid", [](Call& c, const std::string& v) { c.pid = v; }},
    {"env.pkg", [](Call& c, const std::string& v) { c.pkg = v; }},
    {"env.E2E_INHERITED", [](Call& c, const std::string& v) { c.inherited = v; }},
    {"env.pid.count", [](Call& c, const std::string& v) { c.pid_count = to_int(v); }},
    {"env.pkg.count", [](Call& c, const std::string& v) { c.pkg_count = to_int(v); }},
    {"fd", [](Call& c, const std::string& v) { c.fds.emplace_back(to_int(v), v.substr(v.find(':') + 1)); }},
    {"start", [](Call& c, const std::string& v) { c.start = to_long(v); }},
    {"sigign", [](Call& c, const std::string& v) { c.sigign = v; }},
    {"sigblk", [](Call& c, const std::string& v) { c.sigblk = v; }},
    {"cwd", [](Call& c, const std::string& v) { c.cwd = v; }},
    {"pgid", [](Call& c, const std::string& v) { c.pgid = to_long(v); }},
    {"process", [](Call& c, const std::string& v) { c.process = to_long(v); }},
};

// The records of one kind in a file; a line that is not one goes to
// `errors`, named, so that the run fails instead of reading it wrongly.
std::vector<Record> records_of(const std::string& text, std::string_view kind, const std::string& file,
                               std::string& errors) {
  std::vector<Record> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    auto record = parse_record(line);
    // A well-formed record of another kind counts as a fault too, and so does a blank line. A
    // missing file reads as empty text and gives neither records nor errors.
    if (record && record->kind == kind) {
      out.push_back(std::move(*record));
      continue;
    }
    const std::string fault =
        record ? "not a " + std::string(kind) + " record" : std::string(record_error_name(record.error()));
    errors.append(file).append(": ").append(fault).append(": ").append(line).append("\n");
  }
  return out;
}

Call call_from(const Record& record) {
  Call call;
  for (const auto& [key, value] : record.fields)
    if (const auto field = kCallFields.find(key); field != kCallFields.end()) field->second(call, value);
  // Result::violations() compares the entries by position with 0, 1 and 2, so they must be in
  // ascending order whatever order the script listed them in.
  std::sort(call.fds.begin(), call.fds.end());
  return call;
}

int int_field(const Record& record, std::string_view key) { return to_int(record.get(key).value_or("")); }

}  // namespace

Call read_call(const fs::path& record) {
  std::string errors;
  const auto records = records_of(read_host_file(record), "call", record.filename(), errors);
  // Parse errors are dropped here, so a caller sees an unreadable or missing record as a default
  // Call.
  return records.empty() ? Call{} : call_from(records.front());
}

std::string read_host_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

Result read_records(const Device& device) {
  Result result;
  const std::string state(paths::kState);
  std::string& errors = result.harness_errors;
  for (const auto& record :
       records_of(read_host_file(device.host_path(state + "/ticks.log")), "tick", "ticks.log", errors)) {
    Tick tick;
    tick.n = int_field(record, "n");
    tick.start = to_long(record.get("start").value_or(""));
    tick.sigign = record.get("sigign").value_or("");
    tick.zombies = int_field(record, "zombies");
    tick.daemon_fds = int_field(record, "fds");
    result.ticks.push_back(tick);
  }
  // Kept as "<tick> <arguments>", the text the checks and reports show.
  for (const auto& record :
       records_of(read_host_file(device.host_path(state + "/calls.log")), "dumpsys", "calls.log", errors)) {
    // The tick number stands before the first space, where Result::violations() cuts it off to
    // compare the arguments. A record without a tick gets "?" so that this cut still works.
    std::string line = record.get("tick").value_or("?");
    for (const auto& arg : record.all("arg")) line += " " + arg;
    result.dumpsys_calls.push_back(line);
  }
  result.harness_errors += read_host_file(device.host_path(state + "/dumpsys.err"));

  std::vector<fs::path> records;
  // The iterator gives entries in no fixed order, and throws if the directory can't be opened. The
  // order of the calls comes from the sort below.
  for (const auto& entry : fs::directory_iterator(device.host_path(paths::kCalls)))
    if (entry.path().extension() == ".rec") records.push_back(entry.path());
  for (const auto& path : records)
    for (const auto& record : records_of(read_host_file(path), "call", path.filename(), errors))
      result.calls.push_back(call_from(record));
  // Start times are counted in clock ticks, so two calls close together can tie. The script's pid
  // then decides, which keeps the order the same from one reading to the next.
  std::sort(result.calls.begin(), result.calls.end(), [](const Call& a, const Call& b) {
    return a.start != b.start ? a.start < b.start : a.process < b.process;
  });
  // A script started in tick n began after that tick's visible-apps run and
  // before the next one (a whole second of sleep later).
  for (auto& call : result.calls)
    for (const auto& tick : result.ticks)
      if (tick.start <= call.start) call.tick = tick.n;

  // Ends before the last tick begun: with ticks up to 3, the snapshots 0, 1 and 2 are read and
  // tick 3 gets no entry.
  for (int k = 0; k < result.ticks_begun(); ++k) {
    Publication pub;
    const std::string base = state + "/pub." + std::to_string(k);
    // The check keeps an absent file (no value) apart from an empty one (an empty string), since
    // read_host_file() returns the same text for both.
    if (device.exists(base + ".pkg")) pub.pkg = read_host_file(device.host_path(base + ".pkg"));
    if (device.exists(base + ".pid")) pub.pid = read_host_file(device.host_path(base + ".pid"));
    result.published[k] = pub;
  }
  return result;
}

std::string read_publication_writes(int inotify_fd) {
  std::string names;
  alignas(inotify_event) char buffer[4096];
  // Expects a non-blocking descriptor, as DaemonRun opens it: once the queue is empty, read()
  // fails and the loop ends. A blocking one would wait here for the next event.
  for (ssize_t length = 0; (length = ::read(inotify_fd, buffer, sizeof buffer)) > 0;) {
    for (ssize_t at = 0; at < length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      // Events about the watched directory itself carry no name. The name is padded with null
      // bytes, and building the string from the pointer stops at the first of them.
      if (event->len > 0) names += (names.empty() ? "" : " ") + std::string(event->name);
      // len counts the padding as well, so the step must use it and not the length of the name, or
      // the next header would be read from the wrong place.
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  return names;
}

}  // namespace quillon::e2e
