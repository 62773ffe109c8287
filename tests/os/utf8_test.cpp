/*
 * Table tests for lossy decoding, validation and trimming of UTF-8, sharing one row type whose
 * name labels a failure.
 */
#include "os/utf8.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

struct LossyCase {
  const char* name;
  std::string_view input;
  std::string_view expected;
};

TEST(Utf8, LossyDecodingReplacesEachMaximalSubpart) {
  // EF BF BD is U+FFFD. A sequence that is valid until cut short is replaced once, as E2 80 before
  // z, while ED A0 80 gives three, because A0 may not follow ED and each byte then fails alone.
  const LossyCase cases[] = {
      {"ascii", "abc", "abc"},
      {"valid multibyte", "\xC3\xA9\xE2\x80\xA6\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x80\xA6\xF0\x9F\x98\x80"},
      {"lone continuation", "a\x80z", "a\xEF\xBF\xBDz"},
      {"truncated 3-byte sequence is one replacement", "a\xE2\x80z", "a\xEF\xBF\xBDz"},
      {"truncated at end", "a\xF0\x9F\x98", "a\xEF\xBF\xBD"},
      {"overlong C0", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"surrogate ED A0 80", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"FF byte", "\xFF", "\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode_utf8_lossy(c.input), c.expected);
    // Decoding leaves valid input unchanged, so comparing input with the expected text also tells
    // whether the input is valid.
    EXPECT_EQ(is_valid_utf8(c.input), c.input == c.expected);
  }
}

TEST(Utf8, TrimRemovesUnicodeWhiteSpaceAtBothEndsOnly) {
  // The no-break space literal is split before Charging because a hex escape would otherwise take
  // in the C as another digit.
  const LossyCase cases[] = {
      {"ascii white space", " \t\r\nCharging\n", "Charging"},
      {"no-break space and ideographic space",
       "\xC2\xA0"
       "Charging\xE3\x80\x80",
       "Charging"},
      {"inner line feed kept", "Charging\nmore", "Charging\nmore"},
      {"only white space", " \n\t", ""},
      {"zero-width space is not white space", "\xE2\x80\x8BX", "\xE2\x80\x8BX"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(trim_white_space(c.input), c.expected);
  }
}

}  // namespace
}  // namespace quillon
