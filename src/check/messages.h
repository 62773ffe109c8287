// quillon-check's own texts: what it tells a user in words, beside the
// daemon's lines, which it repeats unchanged.
#pragma once

#include <string_view>

namespace quillon::check_messages {

// Printed by --help on standard output with status 0, and after the reason of a usage error on
// standard error with status 2. It is written by hand, so a change to the options in parse_options
// has to be repeated here.
inline constexpr std::string_view kUsage =
    "usage: quillon-check [--json] [--root DIR]\n"
    "       quillon-check --config FILE [--json]\n"
    "       quillon-check --descriptor FILE [--json]\n"
    "       quillon-check --explain [PKG] [--screen on|off] [--charging yes|no] [--live] [--json] [--root "
    "DIR]\n";

// Problems, each completed by a path.
inline constexpr std::string_view kNoProfile = "no power profile installed: {} is missing";
inline constexpr std::string_view kDescriptorUnreadable = "the power profile descriptor {} cannot be read";
inline constexpr std::string_view kDescriptorNotText = "the power profile descriptor {} is not UTF-8 text";
inline constexpr std::string_view kDescriptorSyntax = "the power profile descriptor {} is not valid JSON";
inline constexpr std::string_view kDescriptorShape =
    "the power profile descriptor {} lacks a setting or has one of the wrong kind";
inline constexpr std::string_view kScriptMissing = "the profile script {} is missing";
inline constexpr std::string_view kScriptNotFile = "the profile script {} is not a file";
inline constexpr std::string_view kScriptNotExecutable = "the profile script {} is not executable";
inline constexpr std::string_view kNoConfig = "no configuration: {} is missing";
inline constexpr std::string_view kConfigUnreadable = "the configuration {} cannot be read";
inline constexpr std::string_view kConfigNotText = "the configuration {} is not UTF-8 text";
inline constexpr std::string_view kConfigSyntax = "the configuration {} has a TOML error";
inline constexpr std::string_view kConfigShape =
    "the configuration {} lacks a setting or has one of the wrong kind";
inline constexpr std::string_view kConfigMode = "the configuration {} names a mode that does not exist";
// Has no placeholder and is used as it stands, unlike its neighbours.
inline constexpr std::string_view kDumpsysFailed = "dumpsys cannot be run: the screen state is unknown";
// Completed by the battery status path. It can arise only with --live and a profile that has the
// pedestal feature on, since otherwise the battery isn't read.
inline constexpr std::string_view kChargingFailed = "the battery status {} cannot be read";

// The schema's own messages begin so; any other message comes from the
// reader's syntax.
inline constexpr std::string_view kShapePrefixes[] = {"invalid type:", "invalid length", "missing field",
                                                      "duplicate field"};

// Reasons of --explain.
inline constexpr std::string_view kReasonList = "{} is in the [{}] list";
// Takes one value, the package, where the list reason takes two, the package and then the mode's
// name. With no package it reads "no app is in no list and the screen is on: onscreen_mode".
inline constexpr std::string_view kReasonOnscreen = "{} is in no list and the screen is on: onscreen_mode";
// Copied without filling, so a placeholder added here would reach the user as it stands. The
// package isn't named because this rule doesn't depend on it.
inline constexpr std::string_view kReasonOffscreen = "the screen is off: offscreen_mode";
// Also copied without filling. Both conditions are named because explain needs both before it
// overrides the mode.
inline constexpr std::string_view kReasonPedestal =
    "the phone is charging and the power profile has the pedestal feature on";
// Stands for an empty package name in texts only; the package field of an Explanation stays empty.
inline constexpr std::string_view kNoApp = "no app";

}  // namespace quillon::check_messages
