// The checks of quillon-check: each file read and resolved by the very
// functions the daemon calls at start-up, with a failure put in words.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "check/error_facts.h"
#include "config/config.h"
#include "profile/power_config.h"

namespace quillon::check {

struct Failure {
  std::string problem;  // in words, for a user
  std::string error;    // the daemon's description: its line is "Error: " + error + "\n"
  ErrorFacts facts;
};

template <class T>
using Checked = std::expected<T, Failure>;

// Fills each "{}" of a fixed text in turn.
std::string fill(std::string_view text, std::string_view first, std::string_view second = {});

Failure descriptor_failure(std::string_view path, Error error);
Failure config_failure(std::string_view path, Error error);

// As start-up reads them: the descriptor first of all; the configuration
// through its watch, then read and resolved.
Checked<PowerConfig> check_descriptor(const std::string& path);
Checked<Config> check_config(const std::string& path);

// The profile script that the entry names when it begins with an absolute
// path (up to the first blank), else nothing.
std::optional<std::string> script_path_of(std::string_view entry);
// It exists, is a regular file and can be executed.
std::optional<Failure> check_script(const std::string& path);

}  // namespace quillon::check
