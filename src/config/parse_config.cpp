#include "config/parse_config.h"

#include <array>
#include <utility>

#include "config/messages.h"
#include "config/toml_raw.h"
#include "toml/format_error.h"
#include "toml/parser.h"

namespace quillon {
namespace {

Result<Config> resolve(const toml::Document& doc, const TomlRaw& raw) {
  Config config;
  // onscreen_mode first: when both names are bad, its error is the one.
  auto onscreen = mode_from_name(raw.global.onscreen_mode);
  if (!onscreen) return std::unexpected(std::move(onscreen.error()));
  auto offscreen = mode_from_name(raw.global.offscreen_mode);
  if (!offscreen) return std::unexpected(std::move(offscreen.error()));
  config.onscreen_mode = *onscreen;
  config.offscreen_mode = *offscreen;

  // Later lists win, so this order decides a package named in several.
  const std::array<std::pair<const List*, Mode>, 4> lists = {{
      {&raw.powersave, Mode::powersave},
      {&raw.balance, Mode::balance},
      {&raw.performance, Mode::performance},
      {&raw.fast, Mode::fast},
  }};
  size_t names = 0;
  size_t name_bytes = 0;
  for (const auto& [list, mode] : lists) {
    for (const toml::Value& item : list->list) {
      if (!item.is_string()) continue;
      ++names;
      name_bytes += doc.string(item).size();
    }
  }
  // Out of reach of any file that can be read, but not of a caller's text.
  if (AppModes::bytes_needed(names, name_bytes) > AppModes::kMaxNameBytes)
    return fail(std::string(config_messages::kTooManyNames));
  config.app_modes.reserve(names, name_bytes);
  {
    AppModes::Filler filler(config.app_modes);
    for (const auto& [list, mode] : lists) {
      for (const toml::Value& item : list->list) {
        if (item.is_string()) filler.insert_or_assign(doc.string(item), mode);
      }
    }
  }
  config.app_modes.shrink_to_fit();
  return config;
}

}  // namespace

Result<Config> parse_config(std::string_view text) {
  auto doc = toml::parse(text);
  if (!doc) return fail(toml::format_error(text, doc.error()));
  auto raw = read_toml_raw(*doc);
  if (!raw) return fail(toml::format_error(text, raw.error()));
  return resolve(*doc, *raw);
}

}  // namespace quillon
