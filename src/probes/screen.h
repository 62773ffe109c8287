// Whether the screen is lit, from `dumpsys window policy`.
#pragma once

#include <string_view>

#include "base/error.h"
#include "probes/run_tool.h"

namespace quillon {

// The searched text is ASCII, and ASCII bytes stand unchanged in the
// decoded text: the tool's bytes as they came give the same answer.
inline bool screen_is_on_in(std::string_view policy_output) {
  return policy_output.find("screenState=SCREEN_STATE_ON") != std::string_view::npos;
}

// Fails only when dumpsys cannot be run or its output cannot be collected.
Result<bool> query_screen_on(const char* dumpsys, ToolBuffer& output);

}  // namespace quillon
