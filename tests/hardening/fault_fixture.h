// What the fault-injection tests share: the harness's device with the fault
// hooks (tools/fault_dumpsys.sh) in front of its scripted dumpsys, the
// daemon's memory as those hooks saw it, and filler for large answers.
#pragma once

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>

#include "e2e_test.h"
#include "harness/records.h"

namespace quillon::hardening {

inline std::string read_binary(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The daemon's memory at a tick's visible-apps call, in kB.
struct MemorySample {
  long hwm = 0;   // VmHWM: the most it was ever resident
  long rss = 0;   // VmRSS
  long anon = 0;  // RssAnon
};

inline std::map<int, MemorySample> memory_by_tick(const e2e::Device& device) {
  std::map<int, MemorySample> out;
  std::istringstream lines(
      e2e::read_host_file(device.host_path(std::string(e2e::paths::kState) + "/memory.log")));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    int n = 0;
    MemorySample sample;
    if (fields >> n >> sample.hwm >> sample.rss >> sample.anon) out[n] = sample;
  }
  return out;
}

// Window lines of other apps, as a crowded dumpsys prints them: no marker.
inline constexpr std::string_view kFillerLine = "    mDrawState=HAS_DRAWN mLastTitle=com.example.Window\n";

inline std::string filler(size_t bytes, bool with_bad_utf8 = false) {
  const std::string line =
      with_bad_utf8 ? "    mDrawState=HAS_DRAWN mLastTitle=\xff\xfe caf\xc3\n" : std::string(kFillerLine);
  std::string out;
  out.reserve(bytes + line.size());
  while (out.size() < bytes) out += line;
  return out;
}

class FaultTest : public e2e::E2eTest {
 protected:
  void SetUp() override {
    E2eTest::SetUp();
    if (IsSkipped()) return;
    device().write("/e2e/bin/dumpsys.scripted", *device().read(e2e::paths::kDumpsys), 0755);
    device().write(e2e::paths::kDumpsys, read_binary(QUILLON_FAULT_DUMPSYS), 0755);
    device().write(e2e::paths::kDescriptor, e2e::descriptor(false, false));
    device().make_char_device("/dev/zero", 1, 5);
    device().make_char_device("/dev/urandom", 1, 9);
  }
  // Sourced before the scripted dumpsys answers that call of that tick.
  void before(int tick, std::string_view call, const std::string& shell) {
    device().write("/e2e/faults/" + std::to_string(tick) + "/" + std::string(call) + ".before", shell + "\n");
  }
};

}  // namespace quillon::hardening
