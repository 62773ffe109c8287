/*
 * Pins the exact text that format_float and quote_for_message give for numbers and strings shown
 * in messages. Both tests walk a table of inputs with their expected text and go on after a
 * mismatch, so one run shows all the rows that differ. Inputs with unprintable characters are
 * written as byte escapes.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <limits>
#include <string>

#include "text/number_text.h"
#include "text/quote.h"

namespace quillon::text {
namespace {

TEST(FormatFloat, ShortestDigitsWithoutExponent) {
  struct Case {
    double value;
    std::string text;
  };
  // Finite values show a decimal point even when whole. DBL_MAX has 309 digits before the point:
  // its 17 shortest digits and 292 zeros. Negative zero keeps its sign, but NaN loses it.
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
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {-std::numeric_limits<double>::quiet_NaN(), "NaN"},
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
      {"right_to_left_override", "com.app\xE2\x80\xAEkpa", R"("com.app\u{202e}kpa")"},
      {"isolate", "\xE2\x81\xA6x", R"("\u{2066}x")"},
      {"four_byte_tag", "\xF3\xA0\x80\x81", R"("\u{e0001}")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(quote_for_message(c.text), c.quoted);
  }
}

}  // namespace
}  // namespace quillon::text
