/*
 * Turns descriptor text into a PowerConfig in a single pass. read_power_config loads the file and
 * passes its text to parse_power_config, which supplies read_record with an object mapper and an
 * array mapper. Both mappers leave the nested switches to read_features. Errors travel up as JSON
 * errors and become message text in one place, where the document is still at hand for render.
 */
#include "profile/power_config.h"

#include <optional>

#include "base/io.h"
#include "json/value.h"
#include "profile/features_json.h"
#include "profile/power_config_messages.h"
#include "text/record_messages.h"

namespace quillon {
namespace {

namespace names = power_config_messages;

json::JsonResult<PowerConfig> config_from_object(json::Reader& reader) {
  // Optionals tell a field already seen from one that is absent, which a PowerConfig with its
  // default values could not. The duplicate and missing-field checks both rest on this.
  std::optional<Features> features;
  std::optional<std::string> entry;
  bool first = true;
  for (;;) {
    auto key = reader.next_key(first);
    if (!key) return json::fail(key.error());
    if (!*key) break;
    // A repeated field is refused as soon as its key is read.
    if (**key == names::kFeaturesField && features)
      return json::fail(json::shape_error(text::duplicate_field(names::kFeaturesField)));
    if (**key == names::kEntryField && entry)
      return json::fail(json::shape_error(text::duplicate_field(names::kEntryField)));
    if (auto colon = reader.colon(); !colon) return json::fail(colon.error());
    if (**key == names::kFeaturesField) {
      auto value = read_features(reader);
      if (!value) return json::fail(value.error());
      features = *value;
    } else if (**key == names::kEntryField) {
      auto value = json::read_string(reader);
      if (!value) return json::fail(value.error());
      entry = std::move(*value);
    } else if (auto skipped = reader.skip_value(); !skipped) {
      return json::fail(skipped.error());
    }
  }
  if (!entry) return json::fail(json::shape_error(text::missing_field(names::kEntryField)));
  // Without "features" the switches are strict = true and pedestal = false. An entry of "" passes
  // the check above, since that tests whether the field was seen, not whether it has text.
  return PowerConfig{features.value_or(Features{}), std::move(*entry)};
}

// [features, entry]. A missing first element leaves the default switches,
// so an empty array is short by the entry: its length is reported as 1.
json::JsonResult<PowerConfig> config_from_array(json::Reader& reader) {
  bool first = true;
  PowerConfig config;
  auto more = reader.has_element(first);
  if (!more) return json::fail(more.error());
  if (*more) {
    auto features = read_features(reader);
    if (!features) return json::fail(features.error());
    config.features = *features;
  }
  more = reader.has_element(first);
  if (!more) return json::fail(more.error());
  // [[true, false]] ends here too: the switches were read, but no entry follows them.
  if (!*more) return json::fail(json::shape_error(text::invalid_length(1, names::kPowerConfigArray)));
  auto entry = json::read_string(reader);
  if (!entry) return json::fail(entry.error());
  config.entry = std::move(*entry);
  return config;
}

}  // namespace

Result<PowerConfig> parse_power_config(std::string_view text) {
  json::Reader reader(text);
  auto config =
      json::read_record<PowerConfig>(reader, names::kPowerConfig, config_from_object, config_from_array);
  if (config) {
    // Called only after a successful read, so that an earlier error is not replaced by one from
    // finish.
    if (auto end = reader.finish(); !end) config = std::unexpected(std::move(end.error()));
  }
  if (!config) return fail(json::render(text, config.error()));
  return std::move(*config);
}

Result<PowerConfig> read_power_config(const char* path) {
  auto text = read_text_file(path);
  if (!text) return std::unexpected(std::move(text.error()));
  // text stays in scope until parsing returns, so the view holds throughout; the result keeps its
  // entry in its own string.
  return parse_power_config(text->view());
}

}  // namespace quillon
