// Running a system tool without a shell and collecting its standard output.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "os/error.h"

namespace quillon {

// dumpsys gives up on a silent service after ten seconds; a run that takes
// three times that is stuck, and is killed rather than waited for forever.
inline constexpr std::chrono::milliseconds kToolTimeout{30'000};

// Buffers kept from one run to the next so that a tick allocates nothing
// once they have grown to the tool's usual output size. A buffer that one
// unusual answer blew up is given back at the next run, not kept for weeks.
struct ToolOutput {
  static constexpr size_t kKeptCapacity = size_t{256} * 1024;

  std::string raw;
  std::string decoded;

  void release_if_large() {
    if (raw.capacity() > kKeptCapacity) std::string().swap(raw);
    if (decoded.capacity() > kKeptCapacity) std::string().swap(decoded);
  }
};

// argv is NULL-terminated and holds the program name first. Returns the
// tool's standard output decoded as UTF-8 (ill-formed sequences replaced by
// U+FFFD), a view into `output` valid until its next use. The exit status is
// ignored; a tool still running after `timeout` is killed and what it wrote
// until then is used.
Result<std::string_view> run_tool(const char* program, char* const* argv, ToolOutput& output,
                                  std::chrono::milliseconds timeout = kToolTimeout);

}  // namespace quillon
