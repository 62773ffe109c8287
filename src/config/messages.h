// The texts that configuration loading writes or fails with.
#pragma once

#include <string_view>

namespace quillon::config_messages {

inline constexpr std::string_view kReadRetry = "Failed to read config, retrying\u2026\n";
inline constexpr std::string_view kParseRetry = "Failed to parse config, retrying\u2026\n";
inline constexpr std::string_view kWatchRetry = "Failed to watch config, retrying\u2026\n";
inline constexpr std::string_view kTooManyRetries = "To many retries!";
inline constexpr std::string_view kTooManyNames = "too many package names";

}  // namespace quillon::config_messages
