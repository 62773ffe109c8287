// The soak: the real daemon binary for thousands of ticks (100,000 with
// QUILLON_SOAK_TICKS=100000, `make soak`) on the simulated device, its
// sleeps shortened by the harness's shim, while the session keeps changing
// the app, the screen, the charger and the configuration (valid and invalid
// edits, editor-style saves, the file emptied, removed, unlinked). Over the
// whole run: the same open descriptors at every tick, resident memory flat
// after warm-up, no child left a zombie past one tick, every script call the
// rules ask for (and no other) and every tick's publication as the rules
// say.
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include "device_agent.h"
#include "e2e_test.h"
#include "harness/record_line.h"
#include "harness/records.h"
#include "soak/model.h"
#include "soak/plan.h"
#include "support/sanitizers.h"

namespace quillon::hardening {
namespace {

using e2e::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest finds it by argument lookup
using namespace std::chrono_literals;
namespace paths = e2e::paths;

long long env_number(const char* name, long long fallback) {
  const char* text = std::getenv(name);
  const long long value = text != nullptr ? std::atoll(text) : 0;
  return value > 0 ? value : fallback;
}

struct Settings {
  int64_t ticks = env_number("QUILLON_SOAK_TICKS", 3000);
  uint64_t seed = static_cast<uint64_t>(env_number("QUILLON_SOAK_SEED", 20240611));
  // 5 ms per second of the daemon's: a tick then takes about 9 ms (two
  // dumpsys runs and the checks in them), and a reload still has 50 ms of
  // retries in which the agent must make its fix.
  long long divisor = env_number("QUILLON_SOAK_TIME_DIVISOR", 200);
};

std::string read_binary(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// One line of ticks.log: the harness's fields, then the soak dumpsys's.
struct TickSample {
  int64_t n = 0;
  int zombies = 0, fds = 0;
  long rss_kb = 0, anon_kb = 0;
  std::string pkg, pid;
  std::vector<long> zombie_pids;
};

std::vector<TickSample> read_ticks(const e2e::Device& device) {
  std::vector<TickSample> out;
  std::istringstream lines(e2e::read_host_file(device.host_path(std::string(paths::kState) + "/ticks.log")));
  for (std::string line; std::getline(lines, line);) {
    const auto record = e2e::parse_record(line);
    if (!record) {
      ADD_FAILURE() << "ticks.log: " << e2e::record_error_name(record.error()) << ": " << line;
      continue;
    }
    const auto number = [&](std::string_view key) {
      return std::strtol(record->get(key).value_or("").c_str(), nullptr, 10);
    };
    TickSample s;
    s.n = number("n");
    s.zombies = static_cast<int>(number("zombies"));
    s.fds = static_cast<int>(number("fds"));
    s.rss_kb = number("rss");
    s.anon_kb = number("anon");
    s.pkg = record->get("pkg").value_or("");
    s.pid = record->get("pid").value_or("");
    for (const auto& pid : record->all("zombie"))
      s.zombie_pids.push_back(std::strtol(pid.c_str(), nullptr, 10));
    out.push_back(std::move(s));
  }
  return out;
}

// The lines of the soak's descriptor log (one whenever the daemon's set
// changed) that show more than `usual` descriptors.
std::string descriptor_changes(const e2e::Device& device, int usual) {
  std::istringstream lines(e2e::read_host_file(device.host_path(soak::kFdsLog)));
  std::string out;
  for (std::string line; std::getline(lines, line) && out.size() < 4000;)
    if (std::count(line.begin(), line.end(), '=') > usual) out += line + "\n";
  return out;
}

struct RecordedCall {
  long long order = 0;  // the pid, unwrapped past pid_max
  int64_t counter = 0;
  int fds = 0;
  std::string mode, pid, pkg;
};

long pid_max() {
  const long value = std::atol(e2e::read_host_file("/proc/sys/kernel/pid_max").c_str());
  return value > 0 ? value : 32768;
}

// The log is in the order the scripts finished, which is nearly the order
// they were started; the pids give that order exactly, once the wraps past
// pid_max are undone.
std::vector<RecordedCall> read_calls(const e2e::Device& device) {
  std::vector<RecordedCall> out;
  const long long wrap = pid_max();
  long long base = 0, last = 0;
  std::istringstream lines(e2e::read_host_file(device.host_path(soak::kCallsLog)));
  for (std::string line; std::getline(lines, line);) {
    const auto record = e2e::parse_record(line);
    if (!record) {
      ADD_FAILURE() << "calls.log: " << e2e::record_error_name(record.error()) << ": " << line;
      continue;
    }
    const auto field = [&](std::string_view key) { return record->get(key).value_or(""); };
    RecordedCall call{std::atoll(field("process").c_str()) + base,
                      std::atoll(field("counter").c_str()),
                      std::atoi(field("fds").c_str()),
                      field("mode"),
                      field("pid"),
                      field("pkg")};
    if (call.order < last - wrap / 2) {
      base += wrap;
      call.order += wrap;
    } else if (call.order > last + wrap / 2) {
      call.order -= wrap;  // finished after scripts started past the wrap
    }
    last = std::max(last, call.order);
    out.push_back(std::move(call));
  }
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.order < b.order; });
  return out;
}

// Fixes that only someone outside the daemon can make while it retries.
DeviceAgent::Reaction soak_reaction(uint64_t seed, const e2e::Device& device) {
  const std::string config = device.host_path(paths::kConfig);
  const std::string temporary = device.host_path(soak::kTempConfig);
  const std::string keep = device.host_path(soak::kConfigKeep);
  std::map<int64_t, int> halves_written;
  return [=](const AgentEvent& e) mutable {
    const soak::ConfigStep step = soak::config_step(seed, e.tick);
    const std::string fixed = soak::render(soak::variants()[step.variant]);
    const bool read = e.kind == AgentEvent::Kind::config_read;
    switch (step.action) {
      case soak::Action::invalid_syntax:
      case soak::Action::invalid_mode:
      case soak::Action::invalid_missing:
      case soak::Action::invalid_utf8:
        if (!read || e.count != 1) return;
        if (step.fix_by_rename) return write_by_rename(config, temporary, fixed);
        return write_in_place(config, fixed);
      case soak::Action::truncate_two_steps: {
        int& written = halves_written[e.tick];
        if (!read || written == 2) return;
        const auto [first, second] = soak::halves(soak::variants()[step.variant]);
        write_in_place(config, written++ == 0 ? first : second, true);
        return;
      }
      case soak::Action::remove_restore:
        if (!read && e.count == 1) write_by_rename(config, temporary, fixed);
        return;
      case soak::Action::unlink_quietly:
        if (!read && e.count == 1 &&
            (::link(keep.c_str(), config.c_str()) != 0 || ::unlink(keep.c_str()) != 0))
          throw std::runtime_error("linking the configuration back");
        return;
      default:
        return;
    }
  };
}

struct SoakRow {
  std::string name;
  bool strict = true, pedestal = true;
  uint64_t seed_offset = 0;
};

class SoakTest : public e2e::E2eTableTest<SoakRow> {
 protected:
  void install_soak(const Settings& settings, uint64_t seed) {
    e2e::Device& d = device();
    d.write(paths::kDumpsys, read_binary(QUILLON_SOAK_DUMPSYS), 0755);
    d.write("/e2e/bin/soak_profile", read_binary(QUILLON_SOAK_PROFILE), 0755);
    d.make_dir(soak::kSoakDir, 0755);
    d.write(soak::kParams, std::to_string(seed) + " " + std::to_string(settings.ticks) + "\n");
    d.write(paths::kConfig, soak::render(soak::variants()[0]));
    d.write(paths::kBattery, std::string(soak::battery_text(seed, 0)));
  }
};

TEST_P(SoakTest, ThousandsOfTicksKeepResourcesAndEveryCall) {
  const SoakRow& row = GetParam();
  if (!device().binary().accelerable)
    GTEST_SKIP() << "the soak needs the sleep shim, which a static or emulated daemon cannot load";
  const Settings settings;
  const uint64_t seed = settings.seed + row.seed_offset;
  install_soak(settings, seed);
  device().write(paths::kDescriptor,
                 "{\"features\": {\"strict\": " + std::string(row.strict ? "true" : "false") +
                     ", \"pedestal\": " + (row.pedestal ? "true" : "false") +
                     "}, \"entry\": \"exec /e2e/bin/soak_profile\"}\n");
  ::setenv("QUILLON_E2E_TIME_DIVISOR", std::to_string(settings.divisor).c_str(), 1);

  e2e::Scenario scenario;
  scenario.stop_after(static_cast<int>(settings.ticks));
  e2e::Launch launch;
  launch.timeout = 60s + std::chrono::seconds(settings.ticks * 40 / 1000);
  const auto began = std::chrono::steady_clock::now();
  e2e::DaemonRun running(device(), scenario, launch);
  DeviceAgent agent(device(), soak_reaction(seed, device()));
  const e2e::Result r = running.finish();
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - began;
  EXPECT_EQ(agent.stop(), "");

  ASSERT_TRUE(r.exit.stopped()) << r.exit.text() << " (\"To many retries!\" here means that the agent's fix "
                                << "came too late: try a smaller QUILLON_SOAK_TIME_DIVISOR)\n"
                                << r.stderr_text.substr(r.stderr_text.size() -
                                                        std::min<size_t>(2000, r.stderr_text.size()));
  EXPECT_THAT(r.violations(), testing::IsEmpty());
  EXPECT_EQ(r.ticks_begun(), settings.ticks + 1);

  const soak::Expectation expected = soak::expect_session(seed, settings.ticks, row.strict, row.pedestal);
  const std::vector<TickSample> ticks = read_ticks(device());
  ASSERT_EQ(static_cast<int64_t>(ticks.size()), settings.ticks + 1);

  // Descriptors: the same set size at every tick (two pipes of the running
  // dumpsys, the watch, the three standard ones).
  const auto [fewest, most] = std::minmax_element(ticks.begin(), ticks.end(),
                                                  [](const auto& a, const auto& b) { return a.fds < b.fds; });
  EXPECT_EQ(fewest->fds, most->fds) << "fewest at tick " << fewest->n << ", most at tick " << most->n
                                    << "; the ticks with more:\n"
                                    << descriptor_changes(device(), fewest->fds);

  // Memory: after warm-up, anonymous resident memory stays within a few
  // pages of where it was (a leak of 16 bytes a tick shows within 3,000).
  const size_t warm = std::max<size_t>(100, ticks.size() / 10);
  const long anon_at_warm = ticks[warm].anon_kb;
  long anon_max = 0, rss_max = 0;
  int64_t anon_max_tick = 0;
  for (size_t i = warm; i < ticks.size(); ++i) {
    if (ticks[i].anon_kb > anon_max) anon_max_tick = ticks[i].n;
    anon_max = std::max(anon_max, ticks[i].anon_kb);
    rss_max = std::max(rss_max, ticks[i].rss_kb);
  }
  // Under AddressSanitizer the figures are printed below but not judged.
  if (!quillon::build_info::kAddressSanitizer) {
    EXPECT_LE(anon_max - anon_at_warm, 24) << "RssAnon " << anon_at_warm << " kB at tick " << ticks[warm].n
                                           << ", " << anon_max << " kB at tick " << anon_max_tick;
  }

  // Zombies: a finished script is reaped at the end of the tick it was seen
  // finished in, so no pid is a zombie in two ticks running.
  int most_zombies = 0;
  for (size_t i = 0; i + 1 < ticks.size(); ++i) {
    most_zombies = std::max(most_zombies, ticks[i].zombies);
    for (const long pid : ticks[i].zombie_pids)
      EXPECT_THAT(ticks[i + 1].zombie_pids, testing::Not(testing::Contains(pid)))
          << "pid " << pid << " left a zombie through ticks " << ticks[i].n << " and " << ticks[i + 1].n;
  }

  // Publication: line n shows what tick n - 1 left.
  int wrong_publications = 0;
  for (const TickSample& s : ticks) {
    const soak::Published& want = expected.published[static_cast<size_t>(s.n - 1)];
    if (s.pkg == want.pkg && s.pid == want.pid) continue;
    if (++wrong_publications <= 5)
      ADD_FAILURE() << "tick " << s.n - 1 << " published pkg=" << s.pkg << " pid=" << s.pid
                    << ", expected pkg=" << want.pkg << " pid=" << want.pid;
  }
  EXPECT_EQ(wrong_publications, 0);

  // Script calls: exactly the expected ones, in order; each ran in its tick
  // or later, with descriptors 0-2 only.
  const std::vector<RecordedCall> calls = read_calls(device());
  EXPECT_EQ(calls.size(), expected.calls.size());
  int64_t worst_lag = 0;
  int wrong_calls = 0;
  for (size_t i = 0; i < std::min(calls.size(), expected.calls.size()); ++i) {
    const RecordedCall& got = calls[i];
    const soak::ExpectedCall& want = expected.calls[i];
    const bool same = got.mode == want.mode && got.pid == want.pid && got.pkg == want.pkg &&
                      got.counter >= want.tick && got.fds == 3;
    worst_lag = std::max(worst_lag, got.counter - want.tick);
    if (!same && ++wrong_calls <= 5)
      ADD_FAILURE() << "call " << i << ": expected " << want.text() << ", recorded in tick " << got.counter
                    << ": " << got.mode << " pid=" << got.pid << " pkg=" << got.pkg << " with " << got.fds
                    << " descriptors";
  }
  EXPECT_EQ(wrong_calls, 0);

  // Standard error: retry messages only, of the kinds and in the numbers the
  // session's faults call for.
  std::array<int, 4> retries{};
  std::istringstream lines(r.stderr_text);
  int other_lines = 0;
  for (std::string line; std::getline(lines, line);) {
    line += "\n";
    if (line == e2e::kReadRetry)
      ++retries[static_cast<size_t>(soak::Retry::read)];
    else if (line == e2e::kParseRetry)
      ++retries[static_cast<size_t>(soak::Retry::parse)];
    else if (line == e2e::kWatchRetry)
      ++retries[static_cast<size_t>(soak::Retry::watch)];
    else if (++other_lines <= 5)
      ADD_FAILURE() << "unexpected on standard error: " << line;
  }
  for (const soak::Retry kind : {soak::Retry::read, soak::Retry::parse, soak::Retry::watch}) {
    const auto k = static_cast<size_t>(kind);
    EXPECT_THAT(retries[k],
                testing::AllOf(testing::Ge(expected.min_retries[k]), testing::Le(expected.max_retries[k])))
        << "retry messages of kind " << k;
  }

  std::ostringstream figures;
  figures << "soak " << row.name << ": " << settings.ticks << " ticks in " << elapsed.count() << " s ("
          << 1000 * elapsed.count() / static_cast<double>(settings.ticks) << " ms a tick, time divided by "
          << settings.divisor << "); descriptors " << ticks.front().fds << " at tick 1, " << ticks.back().fds
          << " at tick " << ticks.back().n << "; VmRSS " << ticks.front().rss_kb << " kB at tick 1, "
          << ticks[warm].rss_kb << " kB at tick " << ticks[warm].n << ", " << ticks.back().rss_kb
          << " kB at the end, " << rss_max << " kB at most after warm-up; RssAnon " << anon_at_warm << " -> "
          << ticks.back().anon_kb << " kB (max " << anon_max << "); zombies at most " << most_zombies
          << " at a time; " << calls.size() << " script calls (latest ran " << worst_lag
          << " tick(s) after its own); retries read/parse/watch " << retries[1] << "/" << retries[2] << "/"
          << retries[3] << "\n";
  std::cout << figures.str();
  RecordProperty("figures", figures.str());
}

INSTANTIATE_TEST_SUITE_P(Hardening, SoakTest,
                         testing::Values(SoakRow{"strict_and_pedestal", true, true, 0},
                                         SoakRow{"lenient_no_pedestal", false, false, 1}),
                         e2e::RowName{});

}  // namespace
}  // namespace quillon::hardening
