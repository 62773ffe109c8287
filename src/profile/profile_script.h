// Starting the profile script for a mode, without waiting for it.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/error.h"
#include "config/mode.h"
#include "profile/power_config.h"

namespace quillon {

inline constexpr std::string_view kNulByte = "nul byte found in provided data";

// Runs `shell -c "<entry> <mode>"` with "pid" and "pkg" set in the daemon's
// environment. Success means the shell was started; nothing is waited for.
Result<> run_profile_script(int32_t pid, std::string_view package, Mode mode, const PowerConfig& descriptor,
                            const char* shell = "sh");

}  // namespace quillon
