// The texts that the daemon's main routine writes itself.
#pragma once

#include <string_view>

namespace quillon::daemon_messages {

inline constexpr std::string_view kFatalPrefix = "Error: ";
// The whole fatal line of an allocation that failed, written as it stands:
// building it could fail as well.
inline constexpr std::string_view kOutOfMemoryLine = "Error: out of memory\n";

}  // namespace quillon::daemon_messages
