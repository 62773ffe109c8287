/*
 * Runs each form of the command and collects what it has to say as ordered stream pieces plus an
 * exit status. run_form picks the form; the two file forms share one template that takes a summary
 * function for text and a field writer for JSON, and the setup check reuses those same functions.
 * Explaining needs the descriptor, then the configuration, then the situation, and stops at the
 * first that fails. In text, a failure's daemon line goes to standard error, whereas JSON output
 * is a single document on standard output.
 */
#include "check/forms.h"

#include <algorithm>
#include <array>
#include <vector>

#include "check/checks.h"
#include "check/explain.h"
#include "check/json_writer.h"
#include "check/messages.h"
#include "daemon/device_paths.h"
#include "probes/device_probes.h"

namespace quillon::check {
namespace {

namespace text = check_messages;

// The modes whose packages are counted, in the order both the text summary and the JSON counts
// show them.
constexpr std::array<Mode, 4> kListModes = {Mode::powersave, Mode::balance, Mode::performance, Mode::fast};

std::string_view on_off(bool value) { return value ? "on" : "off"; }

std::string quoted(std::string_view text) {
  std::string out;
  append_json_string(out, text);
  return out;
}

// Scans the whole map for one mode, so a summary makes one pass per entry of kListModes. A mode
// that no package uses counts as 0 and is still shown.
size_t packages_with(const Config& config, Mode mode) {
  size_t count = 0;
  for (const auto& [package, app_mode] : config.app_modes) count += app_mode == mode ? 1 : 0;
  return count;
}

std::string descriptor_summary(const std::string& path, const PowerConfig& power) {
  return path + ": entry " + quoted(power.entry) + ", strict " + std::string(on_off(power.features.strict)) +
         ", pedestal " + std::string(on_off(power.features.pedestal));
}

std::string config_summary(const std::string& path, const Config& config) {
  std::string line = path + ": onscreen_mode " + std::string(mode_name(config.onscreen_mode)) +
                     ", offscreen_mode " + std::string(mode_name(config.offscreen_mode)) + "; packages:";
  for (size_t i = 0; i < kListModes.size(); ++i) {
    line += i == 0 ? " " : ", ";
    line += mode_name(kListModes[i]);
    line += ' ';
    line += std::to_string(packages_with(config, kListModes[i]));
  }
  return line;
}

void write_descriptor_fields(JsonWriter& json, const PowerConfig& power) {
  json.key("entry").string(power.entry);
  json.key("strict").boolean(power.features.strict);
  json.key("pedestal").boolean(power.features.pedestal);
}

void write_config_fields(JsonWriter& json, const Config& config) {
  json.key("onscreen_mode").string(mode_name(config.onscreen_mode));
  json.key("offscreen_mode").string(mode_name(config.offscreen_mode));
  json.key("counts").begin_object();
  for (const Mode mode : kListModes) {
    json.key(mode_name(mode)).number(static_cast<int64_t>(packages_with(config, mode)));
  }
  json.end_object();
  // Sorted, so that the same file always gives the same document.
  std::vector<std::pair<std::string_view, Mode>> apps(config.app_modes.begin(), config.app_modes.end());
  // Pairs compare by package name first. The names are views into config.app_modes, which stays
  // unchanged while they are in use.
  std::ranges::sort(apps);
  json.key("apps").begin_object();
  for (const auto& [package, mode] : apps) json.key(package).string(mode_name(mode));
  json.end_object();
}

std::optional<int64_t> as_number(std::optional<size_t> value) {
  if (!value) return std::nullopt;
  return static_cast<int64_t>(*value);
}

// Line, column and length are written as null when unknown, so a reader finds those keys in every
// failure; key_path is left out instead when there is none.
void write_failure_fields(JsonWriter& json, const Failure& failure) {
  json.key("error").string(failure.error);
  json.key("problem").string(failure.problem);
  json.key("message").string(failure.facts.message);
  json.key("line").number_or_null(as_number(failure.facts.line));
  json.key("column").number_or_null(as_number(failure.facts.column));
  json.key("length").number_or_null(as_number(failure.facts.length));
  if (failure.facts.in_key) json.key("key_path").string(*failure.facts.in_key);
}

std::string daemon_line(const Failure& failure) { return "Error: " + failure.error + "\n"; }

// Adds the problem for standard output before the daemon's line for standard error, and sets the
// status to 1. Nothing here sets it back to 0, so a check that passes later can't hide an earlier
// failure.
void report_failure(Output& output, std::string_view what, const Failure& failure) {
  output.out(std::string(what) + " FAILED: " + failure.problem + "\n");
  output.err(daemon_line(failure));
  output.status = 1;
}

// Starts from a fresh Output, so text pieces gathered before the call don't reach the terminal
// beside the document.
Output json_output(std::string document, int status) {
  Output output;
  output.out(std::move(document));
  output.status = status;
  return output;
}

// Closes the outermost object, so nested objects must be closed before the call, and it can be
// called only once per document.
std::string finish(JsonWriter& json) {
  json.end_object();
  return json.text() + "\n";
}

// One file, --config or --descriptor.
template <class Checked, class Summary, class Fields>
Output run_file_form(std::string_view kind, const std::string& path, const Checked& checked, Summary summary,
                     Fields fields, bool as_json) {
  Output output;
  // The status is set here for both kinds of output, since the JSON branch doesn't go through
  // report_failure.
  output.status = checked ? 0 : 1;
  if (!as_json) {
    if (checked) {
      output.out(std::string(kind) + " ok: " + summary(path, *checked) + "\n");
    } else {
      report_failure(output, kind, checked.error());
    }
    return output;
  }
  JsonWriter json;
  json.begin_object()
      .key("ok")
      .boolean(checked.has_value())
      .key("kind")
      .string(kind)
      .key("path")
      .string(path);
  if (checked) {
    // The fields go straight into the object opened above, beside "ok", "kind" and "path", so a
    // field writer must close whatever it opens but not this object.
    fields(json, *checked);
  } else {
    write_failure_fields(json, checked.error());
  }
  output.out(finish(json));
  return output;
}

Output run_setup(const CheckPaths& paths, bool as_json) {
  Output output;
  // Filled even when text is wanted: each check reports to both output and json, and the choice
  // between them is made once at the end.
  JsonWriter json;  // the array of checks
  json.begin_array();
  // Leaves the object open so that the caller can add fields of its own; each use needs a matching
  // end_object, or the next check would land inside this one.
  auto begin_check = [&](std::string_view what, const std::string& path, bool ok) {
    json.begin_object().key("what").string(what).key("path").string(path).key("ok").boolean(ok);
  };
  auto failed = [&](std::string_view what, const std::string& path, const Failure& failure) {
    report_failure(output, what, failure);
    begin_check(what, path, false);
    write_failure_fields(json, failure);
    json.end_object();
  };

  const auto power = check_descriptor(paths.descriptor);
  if (power) {
    output.out("descriptor ok: " + descriptor_summary(paths.descriptor, *power) + "\n");
    begin_check("descriptor", paths.descriptor, true);
    write_descriptor_fields(json, *power);
    json.end_object();
    // The script is known only through the descriptor's entry, so it is checked only once the
    // descriptor has passed. An entry that yields no script path adds no check at all, neither
    // passed nor failed.
    if (const auto script = script_path_of(power->entry)) {
      const std::string path = paths.root + *script;
      if (const auto failure = check_script(path)) {
        failed("script", path, *failure);
      } else {
        output.out("script ok: " + path + ": executable\n");
        begin_check("script", path, true);
        json.end_object();
      }
    }
  } else {
    failed("descriptor", paths.descriptor, power.error());
  }

  // Checked whether or not the descriptor passed, so that one run reports the problems of both
  // files.
  const auto config = check_config(paths.config);
  if (config) {
    output.out("config ok: " + config_summary(paths.config, *config) + "\n");
    begin_check("config", paths.config, true);
    write_config_fields(json, *config);
    json.end_object();
  } else {
    failed("config", paths.config, config.error());
  }
  json.end_array();

  if (!as_json) return output;
  // "ok" leads the object but is known only now.
  std::string document = output.status == 0 ? R"({"ok":true,)" : R"({"ok":false,)";
  // The finished array is pasted in as raw JSON, not as a string. Of output only the status is
  // carried over; its text pieces are dropped.
  document += R"("kind":"setup","checks":)" + json.text() + "}\n";
  return json_output(std::move(document), output.status);
}

struct Situation {
  std::string package;
  // Set only when the foreground app was asked for, so it is empty for a package named on the
  // command line.
  std::optional<int32_t> pid;
  bool screen_on = true;
  // Empty means the state was not read, which is reported differently from not charging.
  std::optional<bool> charging;
};

// The screen, charging and foreground states, from the options or, with
// --live, from the daemon's own probes in the order a tick asks them.
Checked<Situation> situation_of(const Options& options, const CheckPaths& paths, const Features& features) {
  Situation situation;
  if (!options.live) {
    // parse_options refuses --explain without a package unless --live is given, so the package is
    // present here.
    situation.package = *options.package;
    // An option not given counts as screen on and not charging. Charging therefore has a value on
    // this path, even when the profile lacks the pedestal feature.
    situation.screen_on = options.screen_on.value_or(true);
    situation.charging = options.charging.value_or(false);
    return situation;
  }
  // The probes are handed a pointer into paths.battery_status, which outlives this local object.
  DeviceProbes probes(paths.dumpsys, paths.battery_status.c_str());
  // A package given together with --live replaces only the foreground probe; the screen is still
  // asked for below.
  if (options.package) {
    situation.package = *options.package;
  } else {
    const ObservedApp observed = probes.top_app();
    situation.package = std::string(observed.pkg);
    situation.pid = observed.pid;
  }
  auto screen_on = probes.screen_on();
  // An unknown screen state ends the explanation, as the mode depends on it. The description
  // serves as both the daemon's line and the message, because it holds no place to read back.
  if (!screen_on) {
    Failure failure{
        .problem = std::string(text::kDumpsysFailed), .error = screen_on.error().description, .facts = {}};
    failure.facts.message = failure.error;
    return std::unexpected(std::move(failure));
  }
  situation.screen_on = *screen_on;
  // Without the feature charging can't change the mode, so the battery is not read, and an
  // unreadable battery status can't fail the run.
  if (features.pedestal) {
    auto charging = probes.charging();
    if (!charging) {
      Failure failure{.problem = fill(text::kChargingFailed, paths.battery_status),
                      .error = charging.error().description,
                      .facts = {}};
      failure.facts.message = failure.error;
      return std::unexpected(std::move(failure));
    }
    situation.charging = *charging;
  }
  return situation;
}

// Builds the text report first; for JSON that report is discarded and the status 1 is passed on by
// hand.
Output explain_failure(std::string_view what, const std::string& path, const Failure& failure, bool as_json) {
  Output output;
  report_failure(output, what, failure);
  if (!as_json) return output;
  JsonWriter json;
  json.begin_object().key("ok").boolean(false).key("kind").string("explain").key("what").string(what);
  // A failed probe comes with an empty path, and its document then has no "path" key.
  if (!path.empty()) json.key("path").string(path);
  write_failure_fields(json, failure);
  return json_output(finish(json), 1);
}

Output run_explain(const Options& options, const CheckPaths& paths) {
  // The descriptor has to come first, because its features decide whether charging is probed.
  const auto power = check_descriptor(paths.descriptor);
  if (!power) return explain_failure("descriptor", paths.descriptor, power.error(), options.json);
  const auto config = check_config(paths.config);
  if (!config) return explain_failure("config", paths.config, config.error(), options.json);
  const Features& features = power->features;
  const auto situation = situation_of(options, paths, features);
  if (!situation) return explain_failure("probe", {}, situation.error(), options.json);

  // The false used for a missing value can't alter the result: charging is empty only when the
  // pedestal feature is off, and explain then ignores it.
  const Explanation why = explain(situation->package, situation->screen_on,
                                  situation->charging.value_or(false), *config, features);
  Output output;
  if (!options.json) {
    const std::string charging =
        situation->charging ? (*situation->charging ? "charging" : "not charging") : "charging not read";
    // An empty package is shown as words here, while the JSON document below keeps the empty
    // string.
    output.out((why.package.empty() ? std::string(text::kNoApp) : why.package) + ": " +
               std::string(mode_name(why.mode)) + " (" + why.reason + ")\n");
    output.out("screen " + std::string(on_off(situation->screen_on)) + ", " + charging + "; strict " +
               std::string(on_off(features.strict)) + ", pedestal " + std::string(on_off(features.pedestal)) +
               (options.live ? "; live\n" : "\n"));
    return output;
  }
  JsonWriter json;
  json.begin_object().key("ok").boolean(true).key("kind").string("explain");
  json.key("package").string(why.package);
  json.key("pid").number_or_null(situation->pid);
  json.key("mode").string(mode_name(why.mode));
  json.key("source").string(source_name(why.source));
  json.key("reason").string(why.reason);
  json.key("screen_on").boolean(situation->screen_on);
  // The key is written once and then exactly one value, a boolean or null, so that keys and values
  // keep alternating.
  json.key("charging");
  if (situation->charging) {
    json.boolean(*situation->charging);
  } else {
    json.null();
  }
  json.key("strict").boolean(features.strict);
  json.key("pedestal").boolean(features.pedestal);
  json.key("live").boolean(options.live);
  output.out(finish(json));
  return output;
}

}  // namespace

// The root is put in front by plain concatenation, so an empty root leaves the device's paths as
// they are. dumpsys is passed on without the root.
CheckPaths check_paths(const std::string& root) {
  const DevicePaths device;
  return CheckPaths{.root = root,
                    .descriptor = root + device.power_config,
                    .config = root + device.config,
                    .battery_status = root + device.battery_status,
                    .dumpsys = device.dumpsys};
}

// Keeps the order within the chosen stream, but the interleaving with the other one is lost.
std::string Output::stream(bool to_stderr) const {
  std::string text;
  for (const Piece& piece : pieces) {
    if (piece.to_stderr == to_stderr) text += piece.text;
  }
  return text;
}

// Status 2 sets a wrong command line apart from a failed check, which gives 1.
Output usage_failure(std::string_view reason) {
  Output output;
  output.err("quillon-check: " + std::string(reason) + "\n" + std::string(text::kUsage));
  output.status = 2;
  return output;
}

Output run_form(const Options& options, const CheckPaths& paths) {
  switch (options.form) {
    case Form::help:
      return json_output(std::string(text::kUsage), 0);
    case Form::config:
      return run_file_form("config", options.file, check_config(options.file), config_summary,
                           write_config_fields, options.json);
    case Form::descriptor:
      return run_file_form("descriptor", options.file, check_descriptor(options.file), descriptor_summary,
                           write_descriptor_fields, options.json);
    case Form::explain:
      return run_explain(options, paths);
    case Form::setup:
      // Leaves the switch for the return below, so that the function ends in a return whatever the
      // value of form.
      break;
  }
  return run_setup(paths, options.json);
}

}  // namespace quillon::check
