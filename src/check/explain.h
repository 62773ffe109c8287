// Which mode the daemon would choose for a package, and why.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "config/config.h"
#include "config/mode.h"
#include "profile/power_config.h"

namespace quillon::check {

enum class Source : uint8_t { list, onscreen_mode, offscreen_mode, pedestal };

struct Explanation {
  std::string package;
  Mode mode = Mode::init;
  Source source = Source::onscreen_mode;
  std::string reason;
};

std::string_view source_name(Source source);

// The daemon's decision (mode_for, then the pedestal override while
// charging when the profile has that feature), with the rule that made it.
// charging is ignored unless features.pedestal is on.
Explanation explain(std::string_view package, bool screen_on, bool charging, const Config& config,
                    const Features& features);

}  // namespace quillon::check
