// Every fixed text of the record messages ("missing field `x`", "invalid
// type: ..., expected ...") and of the short descriptions of values in them,
// shared by the JSON and TOML readers.
#pragma once

#include <string_view>

namespace quillon::text::msg {

inline constexpr std::string_view kInvalidType = "invalid type: ";
inline constexpr std::string_view kExpected = ", expected ";
inline constexpr std::string_view kInvalidLength = "invalid length ";
inline constexpr std::string_view kMissingField = "missing field `";
inline constexpr std::string_view kDuplicateField = "duplicate field `";
inline constexpr std::string_view kFieldEnd = "`";

// What a value of the wrong type is described as.
inline constexpr std::string_view kNull = "null";
inline constexpr std::string_view kBooleanTrue = "boolean `true`";
inline constexpr std::string_view kBooleanFalse = "boolean `false`";
inline constexpr std::string_view kIntegerPrefix = "integer `";
inline constexpr std::string_view kFloatPrefix = "floating point `";
inline constexpr std::string_view kDatetimePrefix = "datetime `";
inline constexpr std::string_view kScalarSuffix = "`";
inline constexpr std::string_view kStringPrefix = "string ";
inline constexpr std::string_view kSequence = "sequence";
inline constexpr std::string_view kMap = "map";

// Floats that have no digits.
inline constexpr std::string_view kNaN = "NaN";
inline constexpr std::string_view kInfinity = "inf";
inline constexpr std::string_view kNegativeInfinity = "-inf";

}  // namespace quillon::text::msg
