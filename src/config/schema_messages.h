// The fixed texts of the configuration file's record rules.
#pragma once

#include <charconv>
#include <string>
#include <string_view>

namespace quillon::schema_messages {

inline constexpr std::string_view kExpectTomlRaw = "struct TomlRaw";
inline constexpr std::string_view kExpectGlobal = "struct Global";
inline constexpr std::string_view kExpectList = "struct List";
inline constexpr std::string_view kExpectString = "a string";
inline constexpr std::string_view kExpectSequence = "a sequence";
inline constexpr std::string_view kTomlRawLength = "struct TomlRaw with 5 elements";
inline constexpr std::string_view kGlobalLength = "struct Global with 2 elements";
inline constexpr std::string_view kListLength = "struct List with 1 element";

inline std::string missing_field(std::string_view name) {
  return std::string("missing field `").append(name).append("`");
}

inline std::string duplicate_field(std::string_view name) {
  return std::string("duplicate field `").append(name).append("`");
}

inline std::string invalid_type(std::string_view found, std::string_view expected) {
  return std::string("invalid type: ").append(found).append(", expected ").append(expected);
}

inline std::string invalid_length(size_t length, std::string_view expected) {
  char digits[24];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, length);
  (void)ec;
  return std::string("invalid length ").append(digits, end).append(", expected ").append(expected);
}

}  // namespace quillon::schema_messages
