/*
 * Builds the text that the simulated dumpsys answers with and records, tick by tick, what a
 * scenario changes on the device. Nothing runs here: the TickScript methods only fill in data.
 * Answers overwrite one another, so the last one set for a tick counts, while file writes and
 * shell commands are appended to one list that keeps their order. Each method returns its object,
 * so calls can be chained.
 */
#include "harness/scenario.h"

#include "harness/device_paths.h"
#include "harness/error.h"

namespace quillon::e2e {

std::string visible_apps_output(std::string_view pkg, std::string_view pid) {
  std::string out = "WINDOW MANAGER WINDOWS (dumpsys window windows)\n";
  out += "  Window #1 Window{1c4f2a9 u0 StatusBar}:\n";
  out +=
      "    mDisplayId=0 rootTaskId=1 mSession=Session{8e21b07 1873:u0a10049} "
      "mClient=android.os.BinderProxy@3d6\n";
  out += "    mOwnerUid=10049 showForAllUsers=true package=com.android.systemui appop=NONE\n";
  out += "  Window #2 Window{7d1c2e8 u0 " + std::string(pkg) + "/.MainActivity}:\n";
  // The pid sits between the session id and the uid: pid 101 gives "Session{3f0a9b1
  // 101:u0a10187}".
  out += "    mDisplayId=0 rootTaskId=12 mSession=Session{3f0a9b1 " + std::string(pid) +
         ":u0a10187} mClient=android.os.BinderProxy@5e6f7a8\n";
  out += "    mOwnerUid=10187 showForAllUsers=false package=" + std::string(pkg) + " appop=NONE\n";
  out += "    mAttrs={(0,0)(fillxfill) sim={adjust=resize} ty=BASE_APPLICATION fmt=TRANSLUCENT}\n";
  return out;
}

std::string no_app_output() { return "WINDOW MANAGER WINDOWS (dumpsys window windows)\n"; }

std::string policy_output(bool screen_on) {
  std::string out = "WINDOW MANAGER POLICY STATE (dumpsys window policy)\n";
  out += "    mSafeMode=false mSystemReady=true mSystemBooted=true\n";
  out += "    mLidState=LID_ABSENT mCameraLensCoverState=CAMERA_LENS_COVER_ABSENT\n";
  out += screen_on ? "    screenState=SCREEN_STATE_ON\n" : "    screenState=SCREEN_STATE_OFF\n";
  out += "    mKeyguardDelegate\n";
  return out;
}

TickScript& TickScript::app(std::string_view pkg, int pid) {
  apps = visible_apps_output(pkg, std::to_string(pid));
  return *this;
}

TickScript& TickScript::no_app() {
  apps = no_app_output();
  return *this;
}

TickScript& TickScript::screen(bool on) {
  policy = policy_output(on);
  return *this;
}

TickScript& TickScript::put(std::string_view device_path, std::string content) {
  steps.push_back({std::string(device_path), std::move(content)});
  return *this;
}

TickScript& TickScript::edit_config(std::string content) { return put(paths::kConfig, std::move(content)); }

// The write must be queued before the mv that needs its file. Both paths share a directory, so the
// configuration is replaced by a rename, not rewritten in place.
TickScript& TickScript::save_config_by_rename(std::string content) {
  const std::string temporary = std::string(paths::kConfigDir) + "/.config.toml.swp";
  put(temporary, std::move(content));
  return run("mv " + temporary + " " + std::string(paths::kConfig));
}

TickScript& TickScript::battery(std::string content) { return put(paths::kBattery, std::move(content)); }

TickScript& TickScript::run(std::string_view shell) {
  // An empty optional marks a command; put() with an empty string still means a file write.
  steps.push_back({std::string(shell), std::nullopt});
  return *this;
}

TickScript& Scenario::at(int tick) {
  if (tick < 1) throw HarnessError("ticks are counted from 1");
  // Creates the tick's entry on first use and returns the same one later; map references stay
  // valid as further ticks are added.
  return ticks_[tick];
}

Scenario& Scenario::stop_after(int tick) {
  last_tick_ = tick;
  return *this;
}

}  // namespace quillon::e2e
