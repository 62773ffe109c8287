// quillon-check's command line, parsed into what to do; nothing is run here.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quillon::check {

enum class Form : uint8_t { setup, config, descriptor, explain, help };

struct Options {
  Form form = Form::setup;
  std::string file;                    // of --config and --descriptor
  std::optional<std::string> package;  // of --explain
  std::optional<bool> screen_on;       // --screen on|off
  std::optional<bool> charging;        // --charging yes|no
  bool live = false;
  bool json = false;
  std::string root;  // put before every fixed path: a copy of a phone's files
};

// The arguments after the program name. The error says what is wrong, for
// the line before the usage.
std::expected<Options, std::string> parse_options(std::span<const std::string_view> args);

}  // namespace quillon::check
