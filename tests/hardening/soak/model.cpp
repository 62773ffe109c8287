#include "soak/model.h"

#include <map>
#include <string_view>

#include "soak/plan.h"

namespace quillon::soak {
namespace {

struct Table {
  std::map<std::string, std::string, std::less<>> app_modes;
  std::string onscreen, offscreen;
};

// Later lists win, as when the file names a package twice.
Table resolve(const Variant& v) {
  Table table{{}, std::string(v.onscreen), std::string(v.offscreen)};
  for (size_t i = 0; i < kListModes.size(); ++i)
    for (const std::string_view pkg : v.lists[i])
      table.app_modes[std::string(pkg)] = std::string(kListModes[i]);
  return table;
}

// The limit of one reload: ten messages, then the end.
constexpr int kMaxRetriesPerReload = 10;

}  // namespace

std::string ExpectedCall::text() const {
  return "t" + std::to_string(tick) + " " + mode + " pid=" + pid + " pkg=" + pkg;
}

Expectation expect_session(uint64_t seed, int64_t last_tick, bool strict, bool pedestal) {
  std::vector<Table> tables;
  for (const Variant& v : variants()) tables.push_back(resolve(v));

  Expectation out;
  struct {
    std::string pkg;
    int pid = -1;
    std::string mode = "init";
  } state;
  out.calls.push_back({0, "init", "-1", ""});
  out.published.push_back({"", "-1"});
  for (int64_t n = 1; n <= last_tick; ++n) {
    out.published.push_back({state.pkg, std::to_string(state.pid)});
    const Table& config = tables[variant_after(seed, n - 1)];
    const AppSeen seen = app_seen(app_shown(seed, n));
    std::string mode = config.offscreen;
    if (screen_on(seed, n)) {
      const auto found = config.app_modes.find(seen.pkg);
      mode = found != config.app_modes.end() ? found->second : config.onscreen;
    }
    if (pedestal && charging(seed, n)) mode = "pedestal";

    if (seen.pkg != state.pkg) {
      state.pkg = std::string(seen.pkg);
      state.pid = seen.pid;
      if (strict) {
        out.calls.push_back({n, mode, std::to_string(state.pid), state.pkg});
        state.mode = mode;
        continue;
      }
    }
    if (mode != state.mode) {
      out.calls.push_back({n, mode, std::to_string(state.pid), state.pkg});
      state.mode = mode;
    }
  }

  // A fault made in the last tick is met too: the daemon reloads and renews
  // its watch in the next tick before the dumpsys there ends it.
  for (int64_t n = 1; n <= last_tick; ++n) {
    const Retry retry = retry_of(config_step(seed, n).action);
    if (retry == Retry::none) continue;
    const auto kind = static_cast<size_t>(retry);
    out.min_retries[kind] += config_step(seed, n).action == Action::truncate_two_steps ? 2 : 1;
    out.max_retries[kind] += kMaxRetriesPerReload;
  }
  return out;
}

}  // namespace quillon::soak
