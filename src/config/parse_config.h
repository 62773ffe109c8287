// The configuration file's schema: TOML text in, Config or an error out.
#pragma once

#include <string_view>

#include "base/error.h"
#include "config/config.h"

namespace quillon {

Result<Config> parse_config(std::string_view text);

}  // namespace quillon
