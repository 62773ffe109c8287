/*
 * Pairs the mode for a package with the rule behind it. The mode comes from mode_for, but the rule
 * is found by a separate chain of tests, so a change of precedence in one has to be made in the
 * other.
 */
#include "check/explain.h"

#include <array>

#include "check/checks.h"
#include "check/messages.h"
#include "daemon/decision.h"

namespace quillon::check {
namespace {

namespace text = check_messages;

// Indexed by the value of Source, so the order must follow the enumerators.
constexpr std::array<std::string_view, 4> kSourceNames = {"list", "onscreen_mode", "offscreen_mode",
                                                          "pedestal"};

}  // namespace

std::string_view source_name(Source source) { return kSourceNames[static_cast<uint8_t>(source)]; }

Explanation explain(std::string_view package, bool screen_on, bool charging, const Config& config,
                    const Features& features) {
  Explanation out{.package = std::string(package),
                  .mode = mode_for(package, screen_on, config),
                  .source = {},
                  .reason = {}};
  const std::string_view shown = package.empty() ? text::kNoApp : package;
  // Tested first because it overrides the mode already set above; the other branches only explain
  // that mode.
  if (features.pedestal && charging) {
    out.mode = Mode::pedestal;
    out.source = Source::pedestal;
    out.reason = std::string(text::kReasonPedestal);
  } else if (!screen_on) {
    out.source = Source::offscreen_mode;
    out.reason = std::string(text::kReasonOffscreen);
  } else if (config.app_modes.contains(package)) {
    out.source = Source::list;
    out.reason = fill(text::kReasonList, shown, mode_name(out.mode));
  } else {
    out.source = Source::onscreen_mode;
    out.reason = fill(text::kReasonOnscreen, shown);
  }
  return out;
}

}  // namespace quillon::check
