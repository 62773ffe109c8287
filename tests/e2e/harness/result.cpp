/*
 * Judges and describes a finished run from the data collected in Result. violations() checks the
 * rules that hold for every scenario and returns one sentence per breach, while report() and the
 * text() methods build the text for failure messages. Nothing here changes the Result. The fields
 * must be complete before the checks run, since the process group check needs daemon_pid, which
 * DaemonRun::finish() sets after the records are read.
 */
#include "harness/result.h"

#include <unistd.h>

#include <charconv>
#include <csignal>
#include <cstring>
#include <sstream>

namespace quillon::e2e {
namespace {

std::string show(const std::optional<std::string>& value) { return value ? *value : "<unset>"; }

// Signals 1 to 31, from a /proc status mask. The real-time ones above are
// left out: the C library's posix_spawn starts every child with the two it
// keeps for itself (32, 33) ignored, whoever calls it.
bool classic_signals_clear(const std::string& mask) {
  // Signal n is bit n - 1, so 0x7fffffff covers 1 to 31. "1000" is signal 13 and fails, while
  // "180000000" is 32 and 33 and passes. An empty mask or one with stray characters doesn't parse
  // and counts as not clear, so a missing field shows up as a violation.
  unsigned long long bits = 0;
  const auto [end, error] = std::from_chars(mask.data(), mask.data() + mask.size(), bits, 16);
  return error == std::errc{} && end == mask.data() + mask.size() && (bits & 0x7fffffffULL) == 0;
}

}  // namespace

std::string Call::text() const {
  std::string out = "t" + std::to_string(tick);
  for (const auto& arg : args) out += " " + arg;
  return out + " pid=" + show(pid) + " pkg=" + show(pkg);
}

std::string Exit::text() const {
  switch (kind) {
    case Kind::kStopped:
      return "stopped by the script";
    case Kind::kExited:
      return "exit status " + std::to_string(value);
    case Kind::kSignaled:
      return std::string("killed by signal ") + ::strsignal(value);
    case Kind::kTimedOut:
      return "timed out";
  }
  return "?";
}

// The pointer leads into ticks and is valid only while that vector is unchanged.
const Tick* Result::tick(int n) const {
  for (const auto& t : ticks)
    if (t.n == n) return &t;
  return nullptr;
}

std::string Result::calls_text() const {
  std::string out;
  for (const auto& call : calls) out += call.text() + "\n";
  return out;
}

double Result::seconds_between_ticks(int a, int b) const {
  const Tick* from = tick(a);
  const Tick* to = tick(b);
  if (from == nullptr || to == nullptr) return -1;
  // Starts of 1000 and 1150 at 100 clock ticks per second give 1.5. The -1 above marks a tick that
  // never began, so a check for an upper limit alone would let it pass.
  return static_cast<double>(to->start - from->start) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

double Result::seconds_from_tick_to_exit(int n) const {
  const Tick* t = tick(n);
  if (t == nullptr) return -1;
  return static_cast<double>(exit_time - t->start) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

std::vector<std::string> Result::violations() const {
  std::vector<std::string> found;
  if (!stdout_text.empty()) found.push_back("the daemon wrote on standard output: " + stdout_text);
  if (!harness_errors.empty()) found.push_back("the scripted dumpsys reported: " + harness_errors);
  std::map<int, int> calls_per_tick;
  for (const auto& call : calls) {
    const std::string who = call.text() + ": ";
    // Equality with 2 reports a crowded tick once, even if a third call follows. Start-up counts
    // as tick 0 and is held to the same limit.
    if (++calls_per_tick[call.tick] == 2) found.push_back(who + "a second script call in the same tick");
    std::string inherited = who + "the script inherited descriptors";
    for (const auto& [fd, target] : call.fds)
      inherited.append(" ").append(std::to_string(fd)).append("->").append(target);
    // Relies on the descriptors being sorted. The size is tested first, so the indexing never goes
    // past the end of a shorter list.
    if (call.fds.size() != 3 || call.fds[0].first != 0 || call.fds[1].first != 1 || call.fds[2].first != 2)
      found.push_back(std::move(inherited));
    if (!classic_signals_clear(call.sigign))
      found.push_back(who + "the script started with ignored signals " + call.sigign);
    if (!classic_signals_clear(call.sigblk))
      found.push_back(who + "the script started with blocked signals " + call.sigblk);
    // The daemon itself starts with stale "pid" and "pkg" entries, so adding new ones without
    // replacing those would give a count of 2.
    if (call.pid_count != 1 || call.pkg_count != 1)
      found.push_back(who + "\"pid\" or \"pkg\" is not in the environment exactly once");
    if (call.inherited != "yes") found.push_back(who + "the script did not get the daemon's environment");
    if (call.cwd != "/data")
      found.push_back(who + "the script runs in " + call.cwd + ", not the daemon's /data");
    // DaemonRun makes the daemon the leader of its own group, so the group's id equals the
    // daemon's pid.
    if (call.pgid != daemon_pid) found.push_back(who + "the script is not in the daemon's process group");
  }
  for (const auto& t : ticks)
    if (!classic_signals_clear(t.sigign))
      found.push_back("dumpsys of tick " + std::to_string(t.n) + " started with ignored signals " + t.sigign);
  // A descriptor lost per tick (an inotify instance not closed on renewal,
  // a pipe of a dumpsys run) shows as growth from one tick to the next.
  if (const Tick* second = tick(2))
    for (const auto& t : ticks)
      if (t.n > 2 && t.daemon_fds > second->daemon_fds) {
        // Tick 2 is the baseline, and the first later tick above it ends the search, as a steady
        // leak would otherwise be reported for every tick after it. A run without a tick 2 skips
        // this check.
        found.push_back("the daemon's open descriptors grew from " + std::to_string(second->daemon_fds) +
                        " in tick 2 to " + std::to_string(t.daemon_fds) + " in tick " + std::to_string(t.n));
        break;
      }
  for (size_t i = 0; i < dumpsys_calls.size(); ++i) {
    const std::string& line = dumpsys_calls[i];
    // Drops the tick number: "3 window policy" becomes "window policy". The expected call follows
    // from the position alone, so one skipped call also puts the calls after it out of step.
    const std::string args = line.substr(line.find(' ') + 1);
    const bool expect_apps = i % 2 == 0;
    if (args != (expect_apps ? "window visible-apps" : "window policy"))
      found.push_back("dumpsys call " + std::to_string(i + 1) + " out of order: " + line);
  }
  return found;
}

std::string Result::report() const {
  std::ostringstream out;
  out << "daemon: " << exit.text() << " after " << ticks_begun() << " tick(s) begun\n";
  // Adds a newline only when the captured text lacks one, so the next heading starts on its own
  // line.
  out << "stderr:\n" << stderr_text << (stderr_text.empty() || stderr_text.back() == '\n' ? "" : "\n");
  out << "script calls:\n" << calls_text();
  for (const auto& [k, pub] : published)
    out << "published in tick " << k << ": pkg=" << show(pub.pkg) << " pid=" << show(pub.pid) << "\n";
  return out.str();
}

}  // namespace quillon::e2e
