/*
 * Runs query_charging on status files written to a temporary directory. One test compares its yes
 * or no answer over a table of contents; the other expects an error with a description, not a
 * plain "no", when the file is missing or is not valid UTF-8.
 */
#include "probes/charging.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace quillon {
namespace {

TEST(Charging, OnlyTheExactWordWithTrimmedEndsMeansCharging) {
  const struct {
    const char* name;
    std::string_view content;
    bool charging;
  } cases[] = {
      {"kernel's usual line", "Charging\n", true},
      {"no line end", "Charging", true},
      {"spaces and tabs around", " \tCharging\t ", true},
      {"other case", "charging\n", false},
      {"discharging", "Discharging\n", false},
      {"full", "Full\n", false},
      {"not charging", "Not charging\n", false},
      {"more text after a line feed", "Charging\nFull\n", false},
      {"empty", "", false},
  };
  test_support::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.write("status", c.content);
    MappedBuffer buffer;
    auto charging = query_charging(path.c_str(), buffer);
    ASSERT_TRUE(charging.has_value());
    EXPECT_EQ(*charging, c.charging);
  }
}

TEST(Charging, MissingFileAndBadUtf8AreErrors) {
  test_support::TempDir dir;
  MappedBuffer buffer;
  EXPECT_EQ(query_charging(dir.file("none").c_str(), buffer).error().description,
            "No such file or directory (os error 2)");
  // The byte 0xFF occurs nowhere in valid UTF-8. The escape ends before the "i", which is not a
  // hexadecimal digit.
  const std::string path = dir.write("status", "Charg\xFFing");
  EXPECT_EQ(query_charging(path.c_str(), buffer).error().description, "stream did not contain valid UTF-8");
}

}  // namespace
}  // namespace quillon
