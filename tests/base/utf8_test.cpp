#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace quillon {
namespace {

struct LossyCase {
  const char* name;
  std::string_view input;
  std::string_view expected;
};

TEST(Utf8, LossyDecodingReplacesEachMaximalSubpart) {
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
    EXPECT_EQ(is_valid_utf8(c.input), c.input == c.expected);
  }
}

// Long ASCII runs are checked a word (and four words) at a time: a byte
// above ASCII must be found in every lane of a word and in the tail, and a
// character that straddles two words must pass whole.
TEST(Utf8, FindsEveryNonAsciiByteInLongAsciiRuns) {
  constexpr std::string_view kEllipsis = "\xE2\x80\xA6";
  for (size_t length = 1; length <= 80; ++length) {
    for (size_t pos = 0; pos < length; ++pos) {
      std::string bad(length, 'a');
      bad[pos] = '\xFF';
      std::string replaced = bad;
      replaced.replace(pos, 1, "\xEF\xBF\xBD");
      EXPECT_FALSE(is_valid_utf8(bad)) << "0xFF at " << pos << " of " << length;
      EXPECT_EQ(decode_utf8_lossy(bad), replaced) << "0xFF at " << pos << " of " << length;

      std::string good(length, 'a');
      good.insert(pos, kEllipsis);
      EXPECT_TRUE(is_valid_utf8(good)) << "U+2026 at " << pos << " of " << length;
      EXPECT_EQ(decode_utf8_lossy(good), good) << "U+2026 at " << pos << " of " << length;
    }
    // Cut short by the end of the text: one replacement for both bytes.
    const std::string cut = std::string(length, 'a') + std::string(kEllipsis.substr(0, 2));
    EXPECT_FALSE(is_valid_utf8(cut)) << "U+2026 cut short after " << length;
    EXPECT_EQ(decode_utf8_lossy(cut), std::string(length, 'a') + "\xEF\xBF\xBD")
        << "U+2026 cut short after " << length;
  }
}

TEST(Utf8, TrimRemovesUnicodeWhiteSpaceAtBothEndsOnly) {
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
