// The power profile descriptor: the profile script's command and two switches.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace quillon {

struct Features {
  bool strict = true;
  bool pedestal = false;
};

struct PowerConfig {
  Features features;
  std::string entry;
};

// Pure: maps one JSON document onto a PowerConfig while reading it.
Result<PowerConfig> parse_power_config(std::string_view text);

// Reads the file (strict UTF-8) and parses it.
Result<PowerConfig> read_power_config(const char* path);

}  // namespace quillon
