// The foreground application, cut out of `dumpsys window visible-apps`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "probes/run_tool.h"

namespace quillon {

struct TopApp {
  std::string pkg;
  int32_t pid = 0;
};

// What one probe observed: the package is a view into the tool's output,
// so a tick copies it only when the tracked app changes.
struct ObservedApp {
  std::string_view pkg;
  int32_t pid = 0;
};

// Pure: the pid from the last "Session{" line, the package from the last
// "package=" line. nullopt when either cannot be cut out. `output` may be
// the tool's bytes as they came, ill-formed UTF-8 included: the markers,
// line feeds, colons and equals signs are ASCII and white space is
// well-formed, so the lines and fields fall where they fall in the decoded
// text, and only the package, the one text kept, needs decoding. The
// package is a view into `output`, or, when it holds ill-formed bytes, into
// `decoded_package`, which then holds it decoded (U+FFFD for each
// ill-formed sequence, as the whole text would have it).
std::optional<ObservedApp> extract_top_app(std::string_view output, std::string& decoded_package);

// Never fails: any failure gives the empty package with pid 0. The result
// lives as long as neither `output` nor `decoded_package` is reused.
ObservedApp query_top_app(const char* dumpsys, ToolBuffer& output, std::string& decoded_package);

// Field helpers, exposed for tests.
std::optional<int32_t> parse_pid(std::string_view text);
std::optional<std::string_view> nth_field(std::string_view line, size_t index);

}  // namespace quillon
