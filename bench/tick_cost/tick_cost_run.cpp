// One measured run of the tick-cost benchmark: a daemon-like binary (the
// daemon, or the floor) on the end-to-end harness's simulated device with
// the benchmark's trivial dumpsys, sampled by that dumpsys at two ticks.
// Prints one line of figures, "key=value" separated by spaces:
//   ticks         the ticks between the two samples
//   cpu_us        the binary's own CPU time per tick (utime + stime of
//                 /proc/<pid>/stat; its children are not in it)
//   sched_us      the same from /proc/<pid>/schedstat, in nanoseconds
//                 underneath, so not rounded to the clock tick
//   hwm_kb rss_kb peak and current resident memory at the last sample
//   wall_ms       wall time per tick
// and with --alloc, allocations and bytes per tick; with --strace FILE, the
// binary's system calls of the sampled ticks go to FILE, one per line;
// with --alternate, two apps take turns in front (a script call a tick);
// with --smaps FILE, its resident memory by mapping at the last sample;
// with --answer-bytes N, `dumpsys window visible-apps` answers with about N
// bytes, as on a busy phone: many windows of other apps, the benchmark's app
// last; with --packages N, the configuration lists N packages.
//
// tick_cost_run BINARY [--ticks N] [--warmup W] [--divisor D]
//               [--real-speed] [--alternate] [--strace FILE] [--alloc LIB]
//               [--descriptor JSON] [--smaps FILE] [--answer-bytes N]
//               [--packages N]
// Exit status 77: the device cannot be built here (not root).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "harness/binary.h"
#include "harness/defaults.h"
#include "harness/device.h"
#include "harness/device_paths.h"
#include "harness/error.h"
#include "harness/namespace.h"
#include "harness/records.h"
#include "harness/run.h"
#include "harness/scenario.h"

namespace fs = std::filesystem;
using namespace quillon::e2e;

namespace {

struct Options {
  std::string binary;
  long ticks = 300, warmup = 20, divisor = 1000;
  bool real_speed = false, alternate = false;
  std::string strace_out, alloc_lib, descriptor, smaps_out;
  long answer_bytes = 0, packages = 0;
};

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) throw HarnessError("missing value after " + arg);
      return argv[++i];
    };
    if (arg == "--ticks")
      o.ticks = std::stol(next());
    else if (arg == "--warmup")
      o.warmup = std::stol(next());
    else if (arg == "--divisor")
      o.divisor = std::stol(next());
    else if (arg == "--real-speed")
      o.real_speed = true;
    else if (arg == "--alternate")
      o.alternate = true;
    else if (arg == "--strace")
      o.strace_out = next();
    else if (arg == "--alloc")
      o.alloc_lib = next();
    else if (arg == "--descriptor")
      o.descriptor = next();
    else if (arg == "--smaps")
      o.smaps_out = next();
    else if (arg == "--answer-bytes")
      o.answer_bytes = std::stol(next());
    else if (arg == "--packages")
      o.packages = std::stol(next());
    else
      o.binary = arg;
  }
  if (o.binary.empty()) throw HarnessError("no binary given");
  return o;
}

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw HarnessError("cannot read " + path.string());
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Window records of other apps until about `bytes`, then the benchmark's
// app (app.bench, pid 4242) last: the probe's markers stand on every record.
std::string busy_answer(size_t bytes) {
  static constexpr const char* kLast =
      "  Window #0 Window{7d1c2e8 u0 app.bench/.MainActivity}:\n"
      "    mDisplayId=0 rootTaskId=12 mSession=Session{3f0a9b1 4242:u0a10187} "
      "mClient=android.os.BinderProxy@5e6f7a8\n"
      "    mOwnerUid=10187 showForAllUsers=false package=app.bench appop=NONE\n"
      "    mAttrs={(0,0)(fillxfill) sim={adjust=pan} ty=BASE_APPLICATION fmt=TRANSLUCENT}\n";
  std::string out = "WINDOW MANAGER WINDOWS (dumpsys window windows)\n";
  const size_t last = std::strlen(kLast);
  char record[512];
  for (int n = 1; out.size() + last < bytes; ++n) {
    const int length = std::snprintf(
        record, sizeof record,
        "  Window #%d Window{%07x u0 com.vendor%d.app/.Overlay}:\n"
        "    mDisplayId=%d rootTaskId=%d mSession=Session{%07x %d:u0a%d} "
        "mClient=android.os.BinderProxy@%07x\n"
        "    mOwnerUid=%d showForAllUsers=false package=com.vendor%d.app appop=NONE\n"
        "    mAttrs={(0,0)(fillxfill) sim={adjust=pan} ty=APPLICATION_OVERLAY fmt=TRANSLUCENT}\n",
        n, n * 7919, n, n % 3, 100 + n, n * 104729, 5000 + n, 10000 + n, n * 31, 10000 + n, n);
    out.append(record, static_cast<size_t>(length));
  }
  return out + kLast;
}

// config.toml with `packages` names spread over the four lists.
std::string config_with(long packages) {
  ConfigText config;
  std::vector<std::string>* lists[] = {&config.powersave, &config.balance, &config.performance, &config.fast};
  for (long n = 0; n < packages; ++n) lists[n % 4]->push_back("com.example.package" + std::to_string(n));
  return config.str();
}

struct Sample {
  long long utime = 0, stime = 0, sched_ns = 0, hwm_kb = 0, rss_kb = 0;
  std::string smaps;
};

// Resident memory by mapping: "<kB> <permissions> <what>", largest first.
std::string resident_by_mapping(const std::string& smaps) {
  std::istringstream lines(smaps);
  std::vector<std::pair<long, std::string>> rows;
  std::string mapping;
  for (std::string line; std::getline(lines, line);) {
    if (line.find('-') < line.find(' ') && line.find(':') != line.size() - 1 && !line.starts_with("Rss:") &&
        line.find(" kB") == std::string::npos && line.find_first_of("0123456789abcdef") == 0) {
      std::istringstream f(line);
      std::string range, perms, offset, dev, inode, path;
      f >> range >> perms >> offset >> dev >> inode;
      std::getline(f >> std::ws, path);
      mapping = perms + " " + (path.empty() ? "[anonymous]" : path);
    } else if (line.starts_with("Rss:")) {
      const long kb = std::stol(line.substr(4));
      if (kb > 0) rows.emplace_back(kb, mapping);
    }
  }
  std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::string out;
  for (const auto& [kb, what] : rows) out += std::to_string(kb) + " " + what + "\n";
  return out;
}

// "== stat", "== schedstat", "== status" sections, as the dumpsys copies them.
Sample read_sample(const std::string& text) {
  Sample s;
  const size_t stat_at = text.find("== stat\n");
  const size_t sched_at = text.find("== schedstat\n");
  const size_t status_at = text.find("== status\n");
  const size_t smaps_at = text.find("== smaps\n");
  if (smaps_at == std::string::npos || stat_at == std::string::npos || sched_at == std::string::npos ||
      status_at == std::string::npos)
    throw HarnessError("incomplete sample");
  const std::string stat = text.substr(stat_at + 8, sched_at - stat_at - 8);
  s.smaps = text.substr(smaps_at + 9);
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::vector<std::string> f;
  for (std::string field; fields >> field;) f.push_back(field);
  s.utime = std::stoll(f.at(11));  // field 14
  s.stime = std::stoll(f.at(12));  // field 15
  s.sched_ns = std::stoll(text.substr(sched_at + 13));
  auto status_kb = [&](const std::string& key) {
    const size_t at = text.find(key, status_at);
    return at == std::string::npos ? -1LL : std::stoll(text.substr(at + key.size()));
  };
  s.hwm_kb = status_kb("VmHWM:");
  s.rss_kb = status_kb("VmRSS:");
  return s;
}

// The strace wrapper, in the place of an emulator: the shim is put back for
// the traced binary (the shell of the wrapper takes it out of the
// environment as it loads it).
std::string strace_wrapper(long divisor, bool accelerated) {
  std::string out = "#!/bin/sh\nexec strace -qq -o /e2e/bench/strace.txt";
  if (accelerated)
    out += " -E LD_PRELOAD=" + std::string(paths::kShim) +
           " -E QUILLON_E2E_TIME_DIVISOR=" + std::to_string(divisor);
  return out + " \"$@\"\n";
}

// The sampled ticks' system calls: after the sleep that opens the first
// sampled tick, up to the one that opens the tick after the last.
std::string calls_of_window(const std::string& trace, long first_tick, long ticks) {
  std::istringstream lines(trace);
  std::string out;
  long sleeps = 0;
  for (std::string line; std::getline(lines, line);) {
    const std::string name = line.substr(0, line.find('('));
    const bool sleep = name == "clock_nanosleep" || name == "nanosleep";
    if (sleep) ++sleeps;
    if (sleeps >= first_tick && sleeps < first_tick + ticks && line.find('(') != std::string::npos &&
        !line.starts_with("---") && !line.starts_with("+++"))
      out += name + "\n";
  }
  return out;
}

int run(const Options& o) {
  if (auto why = enter_private_mount_namespace()) {
    std::cerr << "tick_cost_run: skipped: the simulated device needs root and a private mount namespace: "
              << *why << "\n";
    return 77;
  }
  const bool accelerated = !o.real_speed;
  DaemonBinary binary{fs::absolute(o.binary).string(), "", accelerated};
  const fs::path scratch = fs::temp_directory_path() / ("quillon-tick-cost-" + std::to_string(::getpid()));
  fs::create_directories(scratch);
  if (!o.strace_out.empty()) {
    binary.emulator = (scratch / "strace-wrapper").string();
    std::ofstream(binary.emulator) << strace_wrapper(o.divisor, accelerated);
    fs::permissions(binary.emulator, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
  }
  const long first = o.warmup, last = o.warmup + o.ticks;
  std::string figures;
  {
    Device device(binary);
    device.write(paths::kDumpsys, slurp(QUILLON_TICK_COST_DUMPSYS), 0755);
    device.make_dir("/e2e/bench", 0755);
    device.write("/e2e/bench/params",
                 std::to_string(first) + " " + std::to_string(last) + (o.alternate ? " 1\n" : "\n"));
    if (!o.descriptor.empty()) device.write(paths::kDescriptor, o.descriptor);
    if (!o.alloc_lib.empty()) device.write(paths::kShim, slurp(o.alloc_lib));
    if (o.answer_bytes > 0)
      device.write("/e2e/bench/answer", busy_answer(static_cast<size_t>(o.answer_bytes)));
    if (o.packages > 0) device.write(paths::kConfig, config_with(o.packages));
    ::setenv("QUILLON_E2E_TIME_DIVISOR", std::to_string(o.divisor).c_str(), 1);

    Scenario scenario;
    scenario.stop_after(static_cast<int>(last));
    Launch launch;
    launch.real_speed = o.real_speed;
    launch.timeout = std::chrono::seconds(60 + (o.real_speed ? 2 * last : last));
    const auto began = std::chrono::steady_clock::now();
    const Result result = quillon::e2e::run(device, scenario, launch);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - began;
    if (!result.exit.stopped())
      throw HarnessError("the run did not end at its last tick: " + result.exit.text() + "\n" +
                         result.stderr_text);

    const Sample a =
        read_sample(read_host_file(device.host_path("/e2e/bench/sample." + std::to_string(first))));
    const Sample b =
        read_sample(read_host_file(device.host_path("/e2e/bench/sample." + std::to_string(last))));
    const double hz = static_cast<double>(::sysconf(_SC_CLK_TCK));
    const auto n = static_cast<double>(o.ticks);
    char line[512];
    (void)std::snprintf(line, sizeof line,
                        "ticks=%ld cpu_us=%.1f sched_us=%.1f hwm_kb=%lld rss_kb=%lld wall_ms=%.2f", o.ticks,
                        1e6 * static_cast<double>((b.utime + b.stime) - (a.utime + a.stime)) / hz / n,
                        static_cast<double>(b.sched_ns - a.sched_ns) / 1e3 / n, b.hwm_kb, b.rss_kb,
                        1e3 * elapsed.count() / static_cast<double>(last));
    figures = line;

    if (!o.alloc_lib.empty()) {
      // Line k: the totals at the k-th sleep, which opens tick k.
      std::istringstream lines(read_host_file(device.host_path("/e2e/bench/alloc.log")));
      std::vector<std::vector<unsigned long long>> totals;
      for (std::string l; std::getline(lines, l);) {
        std::istringstream f(l);
        unsigned long long allocations = 0, frees = 0, bytes = 0;
        f >> allocations >> frees >> bytes;
        totals.push_back({allocations, frees, bytes});
      }
      if (totals.size() < static_cast<size_t>(last)) throw HarnessError("short allocation log");
      const auto& x = totals[static_cast<size_t>(first - 1)];
      const auto& y = totals[static_cast<size_t>(last - 1)];
      (void)std::snprintf(line, sizeof line, " allocs=%.2f frees=%.2f alloc_bytes=%.1f",
                          static_cast<double>(y[0] - x[0]) / n, static_cast<double>(y[1] - x[1]) / n,
                          static_cast<double>(y[2] - x[2]) / n);
      figures += line;
    }
    if (!o.smaps_out.empty()) std::ofstream(o.smaps_out) << resident_by_mapping(b.smaps);
    if (!o.strace_out.empty())
      std::ofstream(o.strace_out) << calls_of_window(
          read_host_file(device.host_path("/e2e/bench/strace.txt")), first, o.ticks);
  }
  fs::remove_all(scratch);
  std::cout << figures << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(parse(argc, argv));
  } catch (const std::exception& error) {
    std::cerr << "tick_cost_run: " << error.what() << "\n";
    return 1;
  }
}
