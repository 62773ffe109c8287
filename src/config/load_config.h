// Reading the configuration file into the current Config.
#pragma once

#include "base/error.h"
#include "config/config.h"

namespace quillon {

// Reads the file (strict UTF-8) and parses it; no retry.
Result<Config> load_config(const char* config_path);

// After a change was seen: up to 11 attempts, one second apart, each failure
// but the last followed by a message. The current config is replaced only
// by one that parsed completely.
Result<> reload_config(Config& config, const char* config_path);

}  // namespace quillon
