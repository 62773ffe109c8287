// The forms of quillon-check, each run and reported as text or as one JSON
// object. What reaches the terminal is returned, not written, so that main
// alone does I/O on the standard streams.
#pragma once

#include <string>
#include <vector>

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

// What goes to the two streams, in the order it is to be written: a
// problem in words on standard output, then the daemon's line for it on
// standard error, then the next check.
struct Output {
  struct Piece {
    bool to_stderr = false;
    std::string text;
  };
  std::vector<Piece> pieces;
  int status = 0;  // 0 every check passed, 1 one failed, 2 a usage error

  void out(std::string text) { pieces.push_back({false, std::move(text)}); }
  void err(std::string text) { pieces.push_back({true, std::move(text)}); }
  // All that goes to one stream.
  [[nodiscard]] std::string stream(bool to_stderr) const;
};

Output run_form(const Options& options, const CheckPaths& paths);

// The usage error: its reason, then the usage lines, on standard error.
Output usage_failure(std::string_view reason);

}  // namespace quillon::check
