// The layout rules of format_error and position_of; every message of the
// reader, laid out, is in messages_test.cpp.
#include <gtest/gtest.h>

#include <string>

#include "toml/format_error.h"
#include "toml/parser.h"

namespace quillon::toml {
namespace {

TEST(TomlErrorLayout, RecursionLimit) {
  std::string deep = "a = " + std::string(kMaxDepth, '[') + std::string(kMaxDepth, ']') + "\n";
  EXPECT_TRUE(parse(deep).has_value()) << "the limit itself is allowed";

  std::string too_deep = "a = " + std::string(kMaxDepth + 1, '[');
  auto doc = parse(too_deep);
  ASSERT_FALSE(doc);
  EXPECT_EQ(doc.error().kind, ErrorKind::recursion_limit);
  std::string carets_at = std::string(4 + kMaxDepth, ' ');
  EXPECT_EQ(format_error(too_deep, doc.error()),
            "TOML parse error at line 1, column " + std::to_string(5 + kMaxDepth) + "\n  |\n1 | " + too_deep +
                "\n  |" + carets_at + " ^\nrecursion limit exceeded\n");

  // Inline tables count too, mixed with arrays; far past the limit there
  // must be an error, not a stack overflow.
  std::string mixed;
  for (int i = 0; i < 100000; ++i) mixed += i % 2 ? "[" : "{a=";
  auto mixed_doc = parse("x = " + mixed);
  ASSERT_FALSE(mixed_doc);
  EXPECT_EQ(mixed_doc.error().message, "recursion limit exceeded");
}

TEST(TomlErrorLayout, CaretsStopAtTheEndOfTheLine) {
  // A span running over several lines marks only its first line.
  std::string text = "a = [\n  1,\n]\n";
  TomlError error{ErrorKind::schema, "invalid type: sequence, expected a string", Span{4, 12}, {}};
  EXPECT_EQ(format_error(text, error),
            "TOML parse error at line 1, column 5\n"
            "  |\n"
            "1 | a = [\n"
            "  |     ^\n"
            "invalid type: sequence, expected a string\n");
  // One caret per byte: a two-byte character under the span counts twice.
  std::string wide = "k = \"é\"\n";
  TomlError wide_error{ErrorKind::schema, "m", Span{4, 8}, {}};
  EXPECT_EQ(format_error(wide, wide_error),
            "TOML parse error at line 1, column 5\n  |\n1 | k = \"é\"\n  |     ^^^^\nm\n");
}

TEST(TomlErrorLayout, WithoutPlace) {
  TomlError root{ErrorKind::schema, "missing field `global`", std::nullopt, {}};
  EXPECT_EQ(format_error("", root), "missing field `global`\n");
  TomlError nested{ErrorKind::schema, "missing field `list`", std::nullopt, {"fast", "x"}};
  EXPECT_EQ(format_error("", nested), "missing field `list`\nin `fast.x`\n");
  // With a place, the key path is not shown.
  TomlError placed{ErrorKind::schema, "m", Span{0, 1}, {"fast"}};
  EXPECT_EQ(format_error("x", placed).find("in `"), std::string::npos);
}

TEST(TomlErrorLayout, PositionOf) {
  struct Row {
    const char* name;
    std::string_view text;
    size_t offset;
    size_t line;
    size_t column;
  } rows[] = {
      {"start", "abc", 0, 1, 1},
      {"after a line feed", "ab\ncd", 3, 2, 1},
      {"on the line feed itself", "ab\ncd", 2, 1, 3},
      {"after a three-byte character", "\xE2\x82\xAC=1", 3, 1, 2},
      {"after a four-byte character", "\xF0\x9F\x98\x80x", 4, 1, 2},
      {"byte-order mark skipped", "\xEF\xBB\xBFx=", 4, 1, 2},
      {"past the end is clamped", "ab", 9, 1, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Position at = position_of(row.text, row.offset);
    EXPECT_EQ(at.line, row.line);
    EXPECT_EQ(at.column, row.column);
  }
}

}  // namespace
}  // namespace quillon::toml
