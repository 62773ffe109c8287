/*
 * Converts modes to names and back by using the enumerator's value as an index into one array.
 */
#include "config/mode.h"

#include <array>

namespace quillon {
namespace {

// The order must match Mode's enumerators, or both directions mistranslate.
constexpr std::array<std::string_view, 7> kModeNames = {
    "init", "standby", "powersave", "balance", "performance", "fast", "pedestal",
};

}  // namespace

std::string_view mode_name(Mode mode) { return kModeNames[static_cast<uint8_t>(mode)]; }

Result<Mode> mode_from_name(std::string_view text) {
  for (size_t i = 0; i < kModeNames.size(); ++i) {
    if (kModeNames[i] == text) return static_cast<Mode>(i);
  }
  return fail(std::string(kIllegalMode));
}

}  // namespace quillon
