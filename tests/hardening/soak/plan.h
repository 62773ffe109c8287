// The soak's session: what the simulated device shows in each tick and
// what changes on it, as a pure function of a seed and the tick number. The
// device side (the soak's dumpsys) and the checking side (the test's model
// and its configuration agent) both read it, so they agree without talking
// to each other, and no table of 100,000 ticks is ever written out.
//
// Header-only and free of the daemon's code: the soak's dumpsys links
// nothing but the C++ library.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillon::soak {

inline constexpr uint64_t mix(uint64_t x) {  // splitmix64's finaliser
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

// Independent draws for independent things: one stream per thing.
enum class Stream : uint8_t { app = 1, shape, screen, policy, charging, battery, action, variant, fix };

inline uint64_t draw(uint64_t seed, Stream stream, uint64_t n) {
  return mix(seed ^ mix((static_cast<uint64_t>(stream) << 40) ^ n));
}

// ---- foreground application ----------------------------------------------

inline constexpr std::array<std::string_view, 8> kPackages = {
    "app.save", "app.bal",          "app.perf",         "app.game",
    "app.fast", "com.example.mail", "org.example.maps", "app.new"};

enum class AppShape : uint8_t {
  normal,
  crlf,          // the same lines ending in CR LF
  plus_pid,      // "+1234:u0a10187"
  negative_pid,  // "-1234:u0a10187"
  no_app,        // no application window: the probe fails
  garbage,       // bytes that are not UTF-8 and hold no marker: the probe fails
};

struct AppShown {
  AppShape shape = AppShape::no_app;
  std::string_view pkg;  // what the output names (for every shape but the last two)
  int pid = 0;           // what it reports, sign included
};

// A new application (or the same one, restarted) every four ticks.
inline AppShown app_shown(uint64_t seed, int64_t n) {
  const auto block = static_cast<uint64_t>(n) / 4;
  const uint64_t pick = draw(seed, Stream::app, block);
  const uint64_t shape = draw(seed, Stream::shape, block) % 16;
  AppShown shown;
  shown.pkg = kPackages[pick % kPackages.size()];
  shown.pid = 1000 + static_cast<int>(block % 30000);
  shown.shape = shape == 0   ? AppShape::no_app
                : shape == 1 ? AppShape::garbage
                : shape <= 3 ? AppShape::crlf
                : shape == 4 ? AppShape::plus_pid
                : shape == 5 ? AppShape::negative_pid
                             : AppShape::normal;
  if (shown.shape == AppShape::negative_pid) shown.pid = -shown.pid;
  return shown;
}

// What the daemon's probe makes of it.
struct AppSeen {
  std::string_view pkg;
  int pid = 0;
};

inline AppSeen app_seen(const AppShown& shown) {
  if (shown.shape == AppShape::no_app || shown.shape == AppShape::garbage) return {"", 0};
  return {shown.pkg, shown.pid};
}

inline std::string visible_apps_text(const AppShown& shown, uint64_t seed, int64_t n) {
  std::string out = "WINDOW MANAGER WINDOWS (dumpsys window windows)\n";
  if (shown.shape == AppShape::no_app) return out;
  if (shown.shape == AppShape::garbage) {
    std::string bytes;
    for (uint64_t i = 0; i < 96; ++i)
      bytes +=
          static_cast<char>(0x80 | (draw(seed, Stream::shape, static_cast<uint64_t>(n) * 97 + i) & 0x7f));
    return bytes;
  }
  const std::string pkg(shown.pkg);
  const std::string pid = (shown.shape == AppShape::plus_pid ? "+" : "") + std::to_string(shown.pid);
  out += "  Window #1 Window{1c4f2a9 u0 StatusBar}:\n";
  out +=
      "    mDisplayId=0 rootTaskId=1 mSession=Session{8e21b07 1873:u0a10049} "
      "mClient=android.os.BinderProxy@3d6\n";
  out += "    mOwnerUid=10049 showForAllUsers=true package=com.android.systemui appop=NONE\n";
  out += "  Window #2 Window{7d1c2e8 u0 " + pkg + "/.MainActivity}:\n";
  out += "    mDisplayId=0 rootTaskId=12 mSession=Session{3f0a9b1 " + pid +
         ":u0a10187} mClient=android.os.BinderProxy@5e6f7a8\n";
  out += "    mOwnerUid=10187 showForAllUsers=false package=" + pkg + " appop=NONE\n";
  out += "    mAttrs={(0,0)(fillxfill) sim={adjust=resize} ty=BASE_APPLICATION fmt=TRANSLUCENT}\n";
  if (shown.shape != AppShape::crlf) return out;
  std::string crlf;
  for (const char c : out) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return crlf;
}

// ---- screen ----------------------------------------------------------------

// Dark about a quarter of the time, in runs of five ticks.
inline bool screen_on(uint64_t seed, int64_t n) {
  return draw(seed, Stream::screen, static_cast<uint64_t>(n) / 5) % 4 != 0;
}

inline std::string policy_text(uint64_t seed, int64_t n) {
  const bool on = screen_on(seed, n);
  // A dark screen sometimes answers nothing at all: off as well.
  if (!on && draw(seed, Stream::policy, static_cast<uint64_t>(n) / 5) % 3 == 0) return "";
  std::string out = "WINDOW MANAGER POLICY STATE (dumpsys window policy)\n";
  out += "    mSafeMode=false mSystemReady=true mSystemBooted=true\n";
  out += on ? "    screenState=SCREEN_STATE_ON\n" : "    screenState=SCREEN_STATE_OFF\n";
  out += "    mKeyguardDelegate\n";
  return out;
}

// ---- charger ---------------------------------------------------------------

// Plugged in a fifth of the time, in runs of eleven ticks; the status file
// says so in one of several spellings, rewritten when the run changes.
inline bool charging(uint64_t seed, int64_t n) {
  return n > 0 && draw(seed, Stream::charging, static_cast<uint64_t>(n) / 11) % 5 == 0;
}

inline std::string_view battery_text(uint64_t seed, int64_t n) {
  static constexpr std::array<std::string_view, 3> kCharging = {"Charging\n", "Charging", " \tCharging \n"};
  static constexpr std::array<std::string_view, 5> kNot = {"Discharging\n", "Full\n", "Not charging\n",
                                                           "charging\n", "Charging\nDischarging\n"};
  const uint64_t pick = draw(seed, Stream::battery, static_cast<uint64_t>(n) / 11);
  return charging(seed, n) ? kCharging[pick % kCharging.size()] : kNot[pick % kNot.size()];
}

// ---- configuration ---------------------------------------------------------

struct Variant {
  std::string_view onscreen, offscreen;
  std::array<std::vector<std::string_view>, 4> lists;  // powersave, balance, performance, fast
  bool offscreen_first = false;                        // key order in [global]
  bool mixed_elements = false;                         // non-strings in the lists, which do not count
  std::string_view extra = {};                         // keys and tables the schema does not know
};

inline constexpr std::array<std::string_view, 4> kListModes = {"powersave", "balance", "performance", "fast"};

inline const std::vector<Variant>& variants() {
  static const std::vector<Variant> all = {
      {.onscreen = "balance",
       .offscreen = "powersave",
       .lists = {{{"app.save"}, {"app.bal"}, {"app.perf", "app.game"}, {"app.fast"}}}},
      {.onscreen = "performance",
       .offscreen = "standby",
       .lists = {{{"app.save", "com.example.mail"}, {}, {"app.game"}, {"app.fast", "app.perf"}}},
       .offscreen_first = true},
      // app.perf twice: the later list wins.
      {.onscreen = "balance",
       .offscreen = "init",
       .lists = {{{}, {"app.bal", "org.example.maps"}, {"app.perf", "app.new"}, {"app.perf"}}}},
      {.onscreen = "fast",
       .offscreen = "powersave",
       .lists = {{{"app.fast"}, {"app.save", "app.game"}, {}, {"app.new"}}},
       .mixed_elements = true,
       .extra = "\n[pedestal]\nlist = ['app.save']\n\n[global2]\nnote = 'ignored'\n"},
      {.onscreen = "powersave", .offscreen = "balance", .lists = {}},
      // The empty name: the failed probe's package, screen on.
      {.onscreen = "balance",
       .offscreen = "powersave",
       .lists = {{{"app.save", "app.save"},
                  {"app.bal"},
                  {"app.perf", "app.game", "com.example.mail"},
                  {"app.fast", ""}}},
       .offscreen_first = true},
  };
  return all;
}

inline std::string render(const Variant& v, bool with_fast = true, std::string_view onscreen_override = {}) {
  const std::string on =
      "onscreen_mode = \"" + std::string(onscreen_override.empty() ? v.onscreen : onscreen_override) + "\"\n";
  const std::string off = "offscreen_mode = '" + std::string(v.offscreen) + "'\n";
  std::string out = "# quillon: per-app power modes\n[global]\n";
  out += v.offscreen_first ? off + on : on + off;
  for (size_t i = 0; i < kListModes.size(); ++i) {
    if (i == 3 && !with_fast) break;
    out += "\n[" + std::string(kListModes[i]) + "]\nlist = [";
    if (v.mixed_elements) out += "1, true, ";
    for (size_t k = 0; k < v.lists[i].size(); ++k)
      out += (k == 0 ? "" : ", ") + (std::string("'") + std::string(v.lists[i][k]) + "'");
    out += "]\n";
  }
  out += v.extra;
  return out;
}

enum class Action : uint8_t {
  none,
  edit_in_place,       // truncate and write, as `cat >` does
  save_by_rename,      // an editor's save: a new file renamed over the old
  rewrite_same,        // the same bytes again: a reload that changes nothing
  two_saves,           // in place, then by rename, within one tick: one reload
  invalid_syntax,      // then fixed by the agent at the daemon's first read
  invalid_mode,        // "turbo" as a mode name
  invalid_missing,     // no [fast] table
  invalid_utf8,        // a byte that is not UTF-8: a read failure
  truncate_two_steps,  // emptied; the agent writes it back in two halves, one per read
  remove_restore,      // removed; the agent puts it back at the first retry message
  unlink_quietly,      // removed while a second link keeps the file: no event, the renewal
                       // fails; the agent links it back at the first retry message
};

struct ConfigStep {
  Action action = Action::none;
  size_t variant = 0;  // the content it leaves (the fix, for the invalid ones)
  bool fix_by_rename = false;
};

inline bool is_action_tick(int64_t n) { return n >= 3 && n % 7 == 3; }

inline ConfigStep config_step(uint64_t seed, int64_t n) {
  if (!is_action_tick(n)) return {};
  static constexpr std::array<Action, 14> kMix = {
      Action::edit_in_place,   Action::edit_in_place, Action::save_by_rename,     Action::save_by_rename,
      Action::rewrite_same,    Action::two_saves,     Action::invalid_syntax,     Action::invalid_mode,
      Action::invalid_missing, Action::invalid_utf8,  Action::truncate_two_steps, Action::remove_restore,
      Action::unlink_quietly,  Action::edit_in_place};
  const auto u = static_cast<uint64_t>(n);
  ConfigStep step;
  step.action = kMix[draw(seed, Stream::action, u) % kMix.size()];
  step.variant = draw(seed, Stream::variant, u) % variants().size();
  step.fix_by_rename = draw(seed, Stream::fix, u) % 2 == 0;
  return step;
}

inline bool changes_content(Action action) {
  return action != Action::none && action != Action::rewrite_same && action != Action::unlink_quietly;
}

// The variant in the file once tick n's device changes are done (so the one
// that decides tick n + 1). Tick 0 is the file the device starts with.
inline size_t variant_after(uint64_t seed, int64_t n) {
  for (int64_t m = n; m >= 3; --m) {
    if (!is_action_tick(m)) continue;
    const ConfigStep step = config_step(seed, m);
    if (changes_content(step.action)) return step.variant;
  }
  return 0;
}

inline std::string invalid_text(Action action, const Variant& v) {
  switch (action) {
    case Action::invalid_syntax:
      return "[global\nonscreen_mode = \"balance\"\n";
    case Action::invalid_mode:
      return render(v, true, "turbo");
    case Action::invalid_missing:
      return render(v, false);
    case Action::invalid_utf8:
      return "# \xff\xfe\n" + render(v);
    default:
      return render(v);
  }
}

// The two halves of a file written back in two steps; the first alone lacks
// the later tables, so it does not parse.
inline std::pair<std::string, std::string> halves(const Variant& v) {
  const std::string text = render(v);
  const size_t cut = text.find("\n[balance]");
  return {text.substr(0, cut), text.substr(cut)};
}

// Which retry message an action makes the daemon write, at least once.
enum class Retry : uint8_t { none, read, parse, watch };

inline Retry retry_of(Action action) {
  switch (action) {
    case Action::invalid_syntax:
    case Action::invalid_mode:
    case Action::invalid_missing:
    case Action::truncate_two_steps:
      return Retry::parse;
    case Action::invalid_utf8:
    case Action::remove_restore:
      return Retry::read;
    case Action::unlink_quietly:
      return Retry::watch;
    default:
      return Retry::none;
  }
}

// Fixed places of the soak on the device (besides the harness's own).
inline constexpr const char* kSoakDir = "/e2e/soak";
inline constexpr const char* kParams = "/e2e/soak/params";       // "<seed> <last tick>"
inline constexpr const char* kCallsLog = "/e2e/soak/calls.log";  // one line per script call
inline constexpr const char* kFdsLog = "/e2e/soak/fds.log";      // the daemon's descriptors, when they change
inline constexpr const char* kConfigKeep = "/data/config.keep";  // the second link of unlink_quietly
inline constexpr const char* kTempConfig = "/data/media/0/Android/quillon/.config.toml.new";

}  // namespace quillon::soak
