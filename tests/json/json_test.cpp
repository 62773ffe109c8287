#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "json/error.h"
#include "json/number.h"
#include "json/quote.h"
#include "json/reader.h"

namespace quillon::json {
namespace {

TEST(FormatFloat, ShortestDigitsWithoutExponent) {
  struct Case {
    double value;
    std::string text;
  };
  const Case cases[] = {
      {1.5, "1.5"},
      {100.0, "100.0"},
      {0.1, "0.1"},
      {-0.0, "-0.0"},
      {0.0, "0.0"},
      {1e-7, "0.0000001"},
      {2.5e-5, "0.000025"},
      {123.456, "123.456"},
      // Large values keep their shortest digits and fill with zeros, not
      // the exact binary expansion.
      {1e21, "1000000000000000000000.0"},
      {DBL_MAX, "17976931348623157" + std::string(292, '0') + ".0"},
      {5e-324, "0." + std::string(323, '0') + "5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(format_float(c.value), c.text);
  }
}

TEST(QuoteForMessage, EscapesWhatWouldNotShow) {
  struct Case {
    const char* name;
    std::string text;
    std::string quoted;
  };
  const Case cases[] = {
      {"plain", "x", "\"x\""},
      {"short_escapes", std::string("\"\\\t\r\n\0", 6), R"("\"\\\t\r\n\0")"},
      {"other_controls", "\x01\x1F\x7F", R"("\u{1}\u{1f}\u{7f}")"},
      {"single_quote_and_slash", "'/", "\"'/\""},
      {"printable_utf8", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\""},
      {"c1_control", "\xC2\x85", R"("\u{85}")"},
      {"combining_mark", "e\xCC\x81", R"("e\u{301}")"},
      {"zero_width_space", "\xE2\x80\x8B", R"("\u{200b}")"},
      {"line_separator", "\xE2\x80\xA8", R"("\u{2028}")"},
      {"byte_order_mark", "\xEF\xBB\xBF", R"("\u{feff}")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(quote_for_message(c.text), c.quoted);
  }
}

TEST(LineColumn, CountsBytesOfTheLineReached) {
  struct Case {
    std::string document;
    size_t offset;
    size_t line;
    size_t column;
  };
  const Case cases[] = {
      {"", 0, 1, 0},      {"abc", 3, 1, 3},        {"a\nbc", 2, 2, 0},
      {"a\nbc", 4, 2, 2}, {"a\r\n\r\nb", 6, 3, 1}, {"\xC3\xA9\xC3\xA9", 4, 1, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.document);
    const LineColumn at = line_column(c.document, c.offset);
    EXPECT_EQ(at.line, c.line);
    EXPECT_EQ(at.column, c.column);
  }
}

TEST(SkipValue, StopsRightAfterTheValue) {
  struct Case {
    std::string document;
    size_t end;
  };
  const Case cases[] = {
      {"1 ", 1},
      {"-0.5e+3,", 7},
      {"\"a\\\"b\" ", 6},
      {"null]", 4},
      {"[] ", 2},
      {"{} ", 2},
      {" [1,[2,{\"a\":[]}]] x", 17},
      {"true}", 4},
      {"{\"a\":{\"b\":1}}", 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.document);
    Reader reader(c.document);
    ASSERT_TRUE(reader.skip_value().has_value());
    // The next error, if any, is raised where skipping stopped.
    EXPECT_EQ(reader.place(JsonError{"", std::nullopt}).offset, c.end);
  }
}

}  // namespace
}  // namespace quillon::json
