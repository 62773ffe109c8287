// The configuration file's schema: TOML text in, Config or an error out.
#pragma once

#include <string_view>

#include "config/config.h"
#include "os/error.h"

namespace quillon {

Result<Config> parse_config(std::string_view text);

}  // namespace quillon
