// The resolved configuration that the mode decision reads.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "config/mode.h"

namespace quillon {

// Lets app_modes be searched with a string_view, without building a string.
struct PackageHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

using AppModes = std::unordered_map<std::string, Mode, PackageHash, std::equal_to<>>;

struct Config {
  AppModes app_modes;
  Mode onscreen_mode = Mode::balance;
  Mode offscreen_mode = Mode::powersave;
};

}  // namespace quillon
