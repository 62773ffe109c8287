/*
 * Turns the arguments into Options in one pass, then checks which options go together. The
 * combination checks wait until the loop has ended, so options may come in any order. The first
 * error found ends the parsing and is returned as text for the usage message.
 */
#include "check/options.h"

namespace quillon::check {
namespace {

// The two parts are joined with nothing between them, so what must bring its own trailing space.
std::unexpected<std::string> usage_error(std::string_view what, std::string_view argument) {
  std::string text(what);
  text += argument;
  return std::unexpected(std::move(text));
}

}  // namespace

std::expected<Options, std::string> parse_options(std::span<const std::string_view> args) {
  Options options;
  bool form_given = false;
  // Returns false for a second form, even the same one again, so "--help --help" is an error.
  auto set_form = [&](Form form) {
    if (form_given) return false;
    options.form = form;
    form_given = true;
    return true;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    const bool has_value = i + 1 < args.size();
    if (arg == "--json") {
      options.json = true;
    } else if (arg == "--live") {
      options.live = true;
    } else if (arg == "--help" || arg == "-h") {
      if (!set_form(Form::help)) return usage_error("more than one form: ", arg);
    } else if (arg == "--config" || arg == "--descriptor") {
      if (!has_value) return usage_error("missing FILE after ", arg);
      if (!set_form(arg == "--config" ? Form::config : Form::descriptor))
        return usage_error("more than one form: ", arg);
      // The next argument is taken whatever it looks like: "--config --json" names a file called
      // "--json".
      options.file = args[++i];
    } else if (arg == "--explain") {
      if (!set_form(Form::explain)) return usage_error("more than one form: ", arg);
      // PKG is optional, so an argument starting with "--" is left for the next round: "--explain
      // --live" sets no package.
      if (has_value && !args[i + 1].starts_with("--")) options.package = std::string(args[++i]);
    } else if (arg == "--screen") {
      // has_value is tested first, which keeps args[i + 1] within the span.
      if (!has_value || (args[i + 1] != "on" && args[i + 1] != "off"))
        return usage_error("--screen takes on or off", "");
      options.screen_on = args[++i] == "on";
    } else if (arg == "--charging") {
      if (!has_value || (args[i + 1] != "yes" && args[i + 1] != "no"))
        return usage_error("--charging takes yes or no", "");
      options.charging = args[++i] == "yes";
    } else if (arg == "--root") {
      if (!has_value) return usage_error("missing DIR after ", arg);
      options.root = args[++i];
    } else {
      return usage_error("unknown argument: ", arg);
    }
  }
  const bool explains = options.form == Form::explain;
  if (!explains && (options.screen_on || options.charging || options.live))
    return usage_error("--screen, --charging and --live go with --explain", "");
  if (explains && options.live && (options.screen_on || options.charging))
    return usage_error("--live reads the screen and charging states: --screen and --charging go without it",
                       "");
  // situation_of relies on this rule when it reads the package without a test.
  if (explains && !options.live && !options.package) return usage_error("--explain needs PKG or --live", "");
  if ((options.form == Form::config || options.form == Form::descriptor) && !options.root.empty())
    return usage_error("--root goes with the fixed paths, not with FILE", "");
  return options;
}

}  // namespace quillon::check
