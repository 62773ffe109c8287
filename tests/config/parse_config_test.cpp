// The configuration file's schema and its resolution into Config, with
// the exact descriptions of its failures.
#include "config/parse_config.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "config/config_rows.h"

namespace quillon {
namespace {

// An accepted text gives a marker that equals no expected description, so a row that wrongly
// parses fails with a readable difference instead of asking a success for its error.
std::string describe(const Result<Config>& result) {
  return result ? std::string("(accepted)") : result.error().description;
}

// Copied into an ordered map, so the comparison does not depend on how Config stores its entries.
std::map<std::string, Mode> modes_of(const Config& config) {
  return {config.app_modes.begin(), config.app_modes.end()};
}

using config_rows::ValidCase;

TEST(ParseConfig, Resolves) {
  const auto& cases = config_rows::valid_configs();
  for (const ValidCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto config = parse_config(c.text);
    // Fatal, because the lines below dereference the result; the remaining rows are then not run.
    ASSERT_TRUE(config) << config.error().description;
    EXPECT_EQ(config->onscreen_mode, c.onscreen);
    EXPECT_EQ(config->offscreen_mode, c.offscreen);
    EXPECT_EQ(modes_of(*config), c.app_modes);
  }
}

using config_rows::ErrorCase;

TEST(ParseConfig, Fails) {
  const auto& cases = config_rows::invalid_configs();
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(describe(parse_config(c.text)), c.description);
  }
}

}  // namespace
}  // namespace quillon
