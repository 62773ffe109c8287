// The texts that the operating-system layer fails with, beside the
// system's own descriptions.
#pragma once

#include <string_view>

namespace quillon::base_messages {

inline constexpr std::string_view kShortWrite = "failed to write whole buffer";
inline constexpr std::string_view kNotRegularFile = "not a regular file";
inline constexpr std::string_view kFileTooLarge = "file too large";

}  // namespace quillon::base_messages
