#include "probes/screen.h"

#include <array>

namespace quillon {

Result<bool> query_screen_on(const char* dumpsys, ToolOutput& output) {
  std::array<const char*, 4> argv = {dumpsys, "window", "policy", nullptr};
  auto text = run_tool(dumpsys, const_cast<char* const*>(argv.data()), output);  // NOLINT
  if (!text) return std::unexpected(std::move(text.error()));
  return screen_is_on_in(*text);
}

}  // namespace quillon
