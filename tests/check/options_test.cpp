/*
 * Runs argument lists through parse_options and checks either the Options that result or the exact
 * error text. One test covers the accepted forms, setup being the one used when no form is named;
 * the other covers combinations that contradict each other or lack a value.
 */
#include "check/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillon::check {
namespace {

// Lets the tests pass a braced list. The views point into string literals, so they stay valid
// after the vector is gone.
std::expected<Options, std::string> parse(std::vector<std::string_view> args) { return parse_options(args); }

TEST(CheckOptions, ReadsEachForm) {
  auto setup = parse({"--json", "--root", "/mnt/phone"});
  ASSERT_TRUE(setup) << setup.error();
  EXPECT_EQ(setup->form, Form::setup);
  EXPECT_TRUE(setup->json);
  EXPECT_EQ(setup->root, "/mnt/phone");

  auto config = parse({"--config", "/sdcard/new.toml"});
  ASSERT_TRUE(config) << config.error();
  EXPECT_EQ(config->form, Form::config);
  EXPECT_EQ(config->file, "/sdcard/new.toml");

  auto explain = parse({"--explain", "com.a", "--screen", "off", "--charging", "yes", "--json"});
  ASSERT_TRUE(explain) << explain.error();
  EXPECT_EQ(explain->form, Form::explain);
  EXPECT_EQ(explain->package, "com.a");
  EXPECT_EQ(explain->screen_on, false);
  EXPECT_EQ(explain->charging, true);
  EXPECT_FALSE(explain->live);

  // The package is optional here, and `--live` must be read as an option, not taken as the package
  // name.
  auto live = parse({"--explain", "--live"});
  ASSERT_TRUE(live) << live.error();
  EXPECT_EQ(live->package, std::nullopt);
  EXPECT_TRUE(live->live);
}

TEST(CheckOptions, RefusesWhatCannotBeMeant) {
  struct Row {
    std::vector<std::string_view> args;
    const char* error;
  };
  // A missing value after --charging gives the same error as a wrong one, whereas --config has its
  // own message for a missing FILE.
  const Row rows[] = {
      {{"--config"}, "missing FILE after --config"},
      {{"--config", "a", "--descriptor", "b"}, "more than one form: --descriptor"},
      {{"--explain"}, "--explain needs PKG or --live"},
      {{"--explain", "a", "--screen", "dim"}, "--screen takes on or off"},
      {{"--explain", "a", "--charging"}, "--charging takes yes or no"},
      {{"--explain", "--live", "--screen", "on"},
       "--live reads the screen and charging states: --screen and --charging go without it"},
      {{"--live"}, "--screen, --charging and --live go with --explain"},
      {{"--config", "a", "--root", "/r"}, "--root goes with the fixed paths, not with FILE"},
      {{"-x"}, "unknown argument: -x"},
      {{"--explain", "a", "b"}, "unknown argument: b"},
  };
  for (const Row& row : rows) {
    const auto options = parse(row.args);
    // Stops here on success, since error() may only be read when no value is held.
    ASSERT_FALSE(options) << row.error;
    EXPECT_EQ(options.error(), row.error);
  }
}

}  // namespace
}  // namespace quillon::check
