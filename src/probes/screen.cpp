/*
 * Hands whatever dumpsys printed to screen_is_on_in; a failed run is passed on as an error, not
 * reported as a dark screen.
 */
#include "probes/screen.h"

#include <array>

namespace quillon {

Result<bool> query_screen_on(const char* dumpsys, ToolBuffer& output) {
  std::array<const char*, 4> argv = {dumpsys, "window", "policy", nullptr};
  auto bytes = run_tool(dumpsys, const_cast<char* const*>(argv.data()), output);  // NOLINT
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  return screen_is_on_in(*bytes);
}

}  // namespace quillon
