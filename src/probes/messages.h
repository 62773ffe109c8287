// The texts that the probes and the publication fail with, beside the
// system's own descriptions.
#pragma once

#include <string_view>

namespace quillon::probe_messages {

inline constexpr std::string_view kNotRegularFile = "not a regular file";
inline constexpr std::string_view kSeveralLinks = "file has more than one hard link";

}  // namespace quillon::probe_messages
