// The forms of quillon-check, each run and reported as text or as one JSON
// object. What reaches the terminal is returned, not written, so that main
// alone does I/O on the standard streams.
#pragma once

#include <string>

#include "check/options.h"

namespace quillon::check {

// The daemon's fixed paths, each under Options::root.
struct CheckPaths {
  std::string root;
  std::string descriptor;
  std::string config;
  std::string battery_status;
  const char* dumpsys = nullptr;
};

CheckPaths check_paths(const std::string& root);

struct Output {
  std::string out;  // standard output
  std::string err;  // standard error
  int status = 0;   // 0 every check passed, 1 one failed, 2 a usage error
};

Output run_form(const Options& options, const CheckPaths& paths);

// The usage error: its reason, then the usage lines, on standard error.
Output usage_failure(std::string_view reason);

}  // namespace quillon::check
