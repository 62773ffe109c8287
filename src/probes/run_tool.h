// Running a system tool without a shell and collecting its standard output.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/error.h"
#include "base/mapped_buffer.h"

namespace quillon {

// dumpsys gives up on a silent service after ten seconds; a run that takes
// three times that is stuck, and is killed rather than waited for forever.
inline constexpr std::chrono::milliseconds kToolTimeout{30'000};

// A window dump of the busiest phone is a few megabytes; anything beyond
// this is read and thrown away, and the answer is what came before.
inline constexpr size_t kMaxToolOutput = size_t{16} << 20;

// A buffer kept from one run to the next, so that a tick allocates nothing
// once it has grown to the tool's usual answer. While answers stay large it
// stays large; once they have been small for a while (a window of runs
// whose largest answer filled less than a quarter of it), it shrinks to the
// largest of that window, so it follows the largest recent answer, not the
// largest ever.
class ToolBuffer {
 public:
  static constexpr uint32_t kWindowRuns = 8;

  // Empties the buffer for the next run, shrinking it first when it is due.
  MappedBuffer& begin_run();
  // After the run has written its answer.
  void end_run();

  std::string_view view() const { return bytes_.view(); }
  size_t capacity() const { return bytes_.capacity(); }

 private:
  MappedBuffer bytes_;
  size_t window_largest_ = 0;
  uint32_t window_runs_ = 0;
};

// argv is NULL-terminated and holds the program name first. Returns the
// tool's standard output as it came, a view into `output` valid until its
// next use: callers look for ASCII markers and fields, which fall where they
// fall in the decoded text too, and decode only what they keep. The exit
// status is ignored. One bound covers the whole run, its pipes and the wait
// for it: at `timeout` what the pipes already hold is taken, the tool's
// process group is killed, and what it wrote until then is used.
Result<std::string_view> run_tool(const char* program, char* const* argv, ToolBuffer& output,
                                  std::chrono::milliseconds timeout = kToolTimeout);

}  // namespace quillon
