// The messages of a reader of records (a descriptor, the configuration
// file) and the short descriptions of values they name, the same for every
// document format:
//   invalid type: string "a\"b", expected a sequence
//   invalid length 1, expected struct Global with 2 elements
//   missing field `list`, duplicate field `entry`
#pragma once

#include <concepts>
#include <cstddef>
#include <string>
#include <string_view>

#include "text/messages.h"
#include "text/number_text.h"

namespace quillon::text {

std::string invalid_type(std::string_view found, std::string_view expected);
std::string invalid_length(size_t length, std::string_view expected);
std::string missing_field(std::string_view field);
std::string duplicate_field(std::string_view field);

// What the value found is, for invalid_type: `string "a\"b"` (quoted by
// quote_for_message), "integer `5`", "floating point `1.0`" (format_float),
// "boolean `true`", "datetime `<text>`". The other kinds are fixed texts
// (msg::kNull, msg::kSequence, msg::kMap).
std::string describe_string(std::string_view value);
std::string describe_float(double value);
std::string describe_datetime(std::string_view rfc3339);
constexpr std::string_view describe_boolean(bool value) {
  return value ? msg::kBooleanTrue : msg::kBooleanFalse;
}

template <std::integral T>
std::string describe_integer(T value) {
  std::string out(msg::kIntegerPrefix);
  append_decimal(out, value);
  out += msg::kScalarSuffix;
  return out;
}

}  // namespace quillon::text
