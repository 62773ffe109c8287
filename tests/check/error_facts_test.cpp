/*
 * Feeds error descriptions, as the TOML and JSON parsers and the system word them, to the
 * functions that turn the text back into facts. Each table row pairs a description with the
 * message, place and key expected from it. Text that does not match a known layout has to come
 * through with no place, so the rows include near misses beside the regular forms.
 */
#include "check/error_facts.h"

#include <gtest/gtest.h>

#include <string>

namespace quillon::check {
namespace {

// Shared by the TOML and JSON tables. An absent fact is nullopt, never 0, since 0 is a real column
// in the JSON table.
struct Row {
  const char* name;
  std::string description;
  std::string message;
  std::optional<size_t> line, column, length;
  // Defaults to nullopt so that rows without a key path can leave it out; the JSON test does not
  // compare it.
  std::optional<std::string> in_key = std::nullopt;
};

// The place comes from the header and the length from the carets: `list = ` takes 7 characters, so
// the value starts at column 8, and its 11 carets cover app.alpha with both quotes. Message lines
// after the carets are joined with a comma and a space, and a closing `in` line moves to in_key.
TEST(ErrorFacts, ReadsTheTomlLayoutBack) {
  const Row rows[] = {
      {"placed schema error",
       "TOML parse error at line 6, column 8\n  |\n6 | list = \"app.alpha\"\n  |        ^^^^^^^^^^^\n"
       "invalid type: string \"app.alpha\", expected a sequence\n",
       "invalid type: string \"app.alpha\", expected a sequence", 6, 8, 11},
      {"syntax error of two lines, wide line number",
       "TOML parse error at line 12, column 17\n   |\n12 | onscreen_mode = balance\n   |                 ^\n"
       "invalid value\nexpected string, integer, float, boolean, date-time, `[`, `{`\n",
       "invalid value, expected string, integer, float, boolean, date-time, `[`, `{`", 12, 17, 1},
      {"column counted in characters, as printed",
       "TOML parse error at line 1, column 4\n  |\n1 | é = x\n  |    ^\ninvalid value\n", "invalid value", 1,
       4, 1},
      {"no place, key path", "missing field `onscreen_mode`\nin `global`\n", "missing field `onscreen_mode`",
       std::nullopt, std::nullopt, std::nullopt, "global"},
      {"no place, no key", "missing field `global`\n", "missing field `global`", std::nullopt, std::nullopt,
       std::nullopt},
      {"schema value", "illegal Mode", "illegal Mode", std::nullopt, std::nullopt, std::nullopt},
      {"OS error", "No such file or directory (os error 2)", "No such file or directory (os error 2)",
       std::nullopt, std::nullopt, std::nullopt},
      {"a header without its carets is no layout", "TOML parse error at line 1, column 1\nmessage\n",
       "TOML parse error at line 1, column 1, message", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const ErrorFacts facts = toml_error_facts(row.description);
    EXPECT_EQ(facts.message, row.message);
    EXPECT_EQ(facts.line, row.line);
    EXPECT_EQ(facts.column, row.column);
    EXPECT_EQ(facts.length, row.length);
    EXPECT_EQ(facts.in_key, row.in_key);
  }
}

TEST(ErrorFacts, ReadsTheJsonPositionBack) {
  const Row rows[] = {
      {"shape error", "invalid type: integer `1`, expected a string at line 2 column 12",
       "invalid type: integer `1`, expected a string at line 2 column 12", 2, 12, std::nullopt},
      {"empty file", "EOF while parsing a value at line 1 column 0",
       "EOF while parsing a value at line 1 column 0", 1, 0, std::nullopt},
      {"a position inside a quoted value is not the position",
       "invalid type: string \" at line 9 column 9\", expected struct Features at line 1 column 27",
       "invalid type: string \" at line 9 column 9\", expected struct Features at line 1 column 27", 1, 27,
       std::nullopt},
      {"OS error", "Is a directory (os error 21)", "Is a directory (os error 21)", std::nullopt, std::nullopt,
       std::nullopt},
      {"UTF-8", "stream did not contain valid UTF-8", "stream did not contain valid UTF-8", std::nullopt,
       std::nullopt, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const ErrorFacts facts = json_error_facts(row.description);
    EXPECT_EQ(facts.message, row.message);
    EXPECT_EQ(facts.line, row.line);
    EXPECT_EQ(facts.column, row.column);
    EXPECT_EQ(facts.length, std::nullopt);
  }
}

// The number counts only with digits and at the very end of the text; the same words inside a
// quoted value give nullopt.
TEST(ErrorFacts, OsErrorNumber) {
  EXPECT_EQ(os_error_number("No such file or directory (os error 2)"), 2);
  EXPECT_EQ(os_error_number("Permission denied (os error 13)"), 13);
  EXPECT_EQ(os_error_number("missing field `entry` at line 1 column 2"), std::nullopt);
  EXPECT_EQ(os_error_number("(os error )"), std::nullopt);
  EXPECT_EQ(os_error_number("invalid type: string \"(os error 2)\", expected a string at line 1 column 9"),
            std::nullopt);
}

}  // namespace
}  // namespace quillon::check
