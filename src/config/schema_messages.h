// What each place of the configuration file's records expects; the
// messages themselves are text/record_messages.h.
#pragma once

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

}  // namespace quillon::schema_messages
