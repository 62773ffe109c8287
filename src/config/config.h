// The resolved configuration that the mode decision reads.
#pragma once

#include "config/app_modes.h"
#include "config/mode.h"

namespace quillon {

struct Config {
  AppModes app_modes;
  Mode onscreen_mode = Mode::balance;
  Mode offscreen_mode = Mode::powersave;
};

}  // namespace quillon
