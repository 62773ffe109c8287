// The seven power modes and their fixed names.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/error.h"

namespace quillon {

enum class Mode : uint8_t { init, standby, powersave, balance, performance, fast, pedestal };

inline constexpr std::string_view kIllegalMode = "illegal Mode";

std::string_view mode_name(Mode mode);

// Exact, case-sensitive match against the seven names; anything else is
// the error kIllegalMode.
Result<Mode> mode_from_name(std::string_view text);

}  // namespace quillon
