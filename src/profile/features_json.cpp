/*
 * Maps a "features" value to the two switches while the reader moves through it. read_features
 * gives read_record one mapper for the object form and one for the array form. Both stop at the
 * first error and yield a Features only once both switches have been read.
 */
#include "profile/features_json.h"

#include <optional>

#include "json/value.h"
#include "profile/power_config_messages.h"
#include "text/record_messages.h"

namespace quillon {
namespace {

namespace names = power_config_messages;

// One switch of the object form; a repeat is refused before its value is read.
json::JsonResult<> read_switch(json::Reader& reader, std::string_view name, std::optional<bool>& slot) {
  if (slot) return json::fail(json::shape_error(text::duplicate_field(name)));
  if (auto colon = reader.colon(); !colon) return colon;
  auto value = json::read_bool(reader);
  if (!value) return json::fail(value.error());
  slot = *value;
  return {};
}

json::JsonResult<Features> features_from_object(json::Reader& reader) {
  std::optional<bool> strict;
  std::optional<bool> pedestal;
  bool first = true;
  for (;;) {
    auto key = reader.next_key(first);
    if (!key) return json::fail(key.error());
    if (!*key) break;
    json::JsonResult<> member;
    if (**key == names::kStrictField) {
      member = read_switch(reader, names::kStrictField, strict);
    } else if (**key == names::kPedestalField) {
      member = read_switch(reader, names::kPedestalField, pedestal);
    } else {
      // The colon and value of an unknown key must still be consumed, or the next call to next_key
      // would start in the middle of this member.
      member = reader.colon();
      if (member) member = reader.skip_value();
    }
    if (!member) return json::fail(member.error());
  }
  // The defaults in Features do not apply here: {"strict": true} alone fails with missing field
  // `pedestal`, and {} names `strict`, which is tested first.
  if (!strict) return json::fail(json::shape_error(text::missing_field(names::kStrictField)));
  if (!pedestal) return json::fail(json::shape_error(text::missing_field(names::kPedestalField)));
  return Features{*strict, *pedestal};
}

json::JsonResult<Features> features_from_array(json::Reader& reader) {
  bool first = true;
  bool switches[2] = {};
  for (size_t i = 0; i < 2; ++i) {
    auto more = reader.has_element(first);
    if (!more) return json::fail(more.error());
    // i is the number of elements already read, so [] reports length 0 and [true] reports length
    // 1.
    if (!*more) return json::fail(json::shape_error(text::invalid_length(i, names::kFeaturesArray)));
    auto value = json::read_bool(reader);
    if (!value) return json::fail(value.error());
    switches[i] = *value;
  }
  return Features{switches[0], switches[1]};
}

}  // namespace

json::JsonResult<Features> read_features(json::Reader& reader) {
  return json::read_record<Features>(reader, names::kFeatures, features_from_object, features_from_array);
}

}  // namespace quillon
