// Short texts about values, for messages of readers of a document.
#pragma once

#include <string>

#include "toml/document.h"

namespace quillon::toml {

// What a value is, shown in "invalid type: <this>, expected ...":
// `string "a\"b"`, "integer `5`", "floating point `1.0`", "boolean `true`",
// "datetime `1979-05-27T07:32:00Z`", "sequence", "map".
std::string describe_value(const Document& doc, const Value& value);

// RFC 3339 text of a date-time value: date, time and offset as its type has
// them; the fraction without trailing zeros; a zero offset as "Z".
std::string datetime_text(const Value& value);

}  // namespace quillon::toml
