// Every fixed text of the TOML reader: messages, and the labels and
// expected items of syntax errors.
#pragma once

#include <string>
#include <string_view>

namespace quillon::toml::msg {

// These three are whole messages, whereas syntax() builds its text from a label and an expected
// item.
inline constexpr std::string_view kRecursionLimit = "recursion limit exceeded";
inline constexpr std::string_view kOutOfRange = "value is out of range";
inline constexpr std::string_view kTooLarge = "document is too large";

// An empty table_path stands for the root table. For the key `a` the text is then "duplicate key
// `a` in document root"; with the path `x.y` it ends in "in table `x.y`".
inline std::string duplicate_key(std::string_view key, std::string_view table_path) {
  std::string text = "duplicate key `";
  text += key;
  if (table_path.empty()) {
    text += "` in document root";
  } else {
    text += "` in table `";
    text += table_path;
    text += '`';
  }
  return text;
}

// Both parts go in as they are given, so the caller has to join the dotted key and name the type.
inline std::string extend_non_table(std::string_view dotted_key, std::string_view type_name) {
  std::string text = "dotted key `";
  text += dotted_key;
  text += "` attempted to extend non-table type (";
  text += type_name;
  text += ')';
  return text;
}

// Gives two lines: `integer` and `digit` become "invalid integer" and, below it, "expected digit".
// There is no line feed at the end, as format_error adds one.
inline std::string syntax(std::string_view label, std::string_view expected) {
  std::string text = "invalid ";
  text += label;
  text += "\nexpected ";
  text += expected;
  return text;
}

// Labels: what was being read.
namespace label {
inline constexpr std::string_view kKey = "key";
inline constexpr std::string_view kValue = "value";
inline constexpr std::string_view kKeyValue = "key-value pair";
inline constexpr std::string_view kTableHeader = "table header";
inline constexpr std::string_view kArray = "array";
inline constexpr std::string_view kInlineTable = "inline table";
inline constexpr std::string_view kComment = "comment";
// Goes with kLineFeed below when a carriage return is not followed by a line feed.
inline constexpr std::string_view kNewline = "newline";
inline constexpr std::string_view kBasicString = "basic string";
inline constexpr std::string_view kMultilineBasicString = "multiline basic string";
inline constexpr std::string_view kLiteralString = "literal string";
inline constexpr std::string_view kMultilineLiteralString = "multiline literal string";
inline constexpr std::string_view kEscape = "escape sequence";
inline constexpr std::string_view kUnicode4 = "unicode 4-digit hex code";
inline constexpr std::string_view kUnicode8 = "unicode 8-digit hex code";
inline constexpr std::string_view kInteger = "integer";
// For a decimal number with a superfluous zero in front, such as `012`; kNonzeroDigit is the
// matching expected item.
inline constexpr std::string_view kLeadingDigit = "leading digit";
inline constexpr std::string_view kHexInteger = "hexadecimal integer";
inline constexpr std::string_view kOctalInteger = "octal integer";
inline constexpr std::string_view kBinaryInteger = "binary integer";
inline constexpr std::string_view kFloat = "floating-point number";
inline constexpr std::string_view kDigit = "digit";
// Shared by dates, times and offsets: syntax errors from parse_datetime and its helpers carry this
// label, and the expected item tells what was wrong.
inline constexpr std::string_view kDatetime = "date-time";
}  // namespace label

// Expected items: what would have been accepted.
namespace expect {
inline constexpr std::string_view kKey = "letters, digits, `-`, `_`, `\"`, `'`";
// For a line that begins with neither a key, a header nor a comment. It therefore lists more than
// kKey, which serves where a key part must follow.
inline constexpr std::string_view kKeyOrTable = "letters, digits, `-`, `_`, `\"`, `'`, `[`, `#`, newline";
// Used after a complete key in a key-value pair, where a dot would have continued the key.
inline constexpr std::string_view kDotOrEquals = "`.`, `=`";
inline constexpr std::string_view kValue = "string, integer, float, boolean, date-time, `[`, `{`";
inline constexpr std::string_view kLineEnd = "`#`, newline";
inline constexpr std::string_view kLineFeed = "line feed after carriage return";
// The two header forms close differently, so parse_header picks this or kDotOrDoubleClose by how
// the header opened.
inline constexpr std::string_view kDotOrClose = "`.`, `]`";
inline constexpr std::string_view kDotOrDoubleClose = "`.`, `]]`";
inline constexpr std::string_view kArrayValue = "value, `]`";
inline constexpr std::string_view kArrayNext = "`,`, `]`";
inline constexpr std::string_view kInlineFirst = "key, `}`";
inline constexpr std::string_view kInlineKey = "key";
inline constexpr std::string_view kInlineNext = "`,`, `}`";
inline constexpr std::string_view kCommentText = "non-control characters, newline";
inline constexpr std::string_view kUtf8 = "valid UTF-8";
inline constexpr std::string_view kQuote = "`\"`";
inline constexpr std::string_view kTripleQuote = "`\"\"\"`";
inline constexpr std::string_view kApostrophe = "`'`";
inline constexpr std::string_view kTripleApostrophe = "`'''`";
inline constexpr std::string_view kNonControl = "non-control characters";
inline constexpr std::string_view kEscapeChar = "`b`, `t`, `n`, `f`, `r`, `\"`, `\\`, `u`, `U`";
inline constexpr std::string_view kMultilineEscapeChar =
    "`b`, `t`, `n`, `f`, `r`, `\"`, `\\`, `u`, `U`, newline";
inline constexpr std::string_view kHexDigit = "hexadecimal digit";
inline constexpr std::string_view kScalarValue = "a Unicode scalar value";
inline constexpr std::string_view kDigit = "digit";
inline constexpr std::string_view kNonzeroDigit = "nonzero digit, or a lone `0`";
inline constexpr std::string_view kOctalDigit = "octal digit";
inline constexpr std::string_view kBinaryDigit = "binary digit";
// `+0x1F` and `-0b1` are refused with this; only decimal numbers and the special floats take a
// sign.
inline constexpr std::string_view kUnsigned = "no sign before `0x`, `0o`, `0b`";
// For a value that was read in full but runs on into other characters, as in `12x`.
inline constexpr std::string_view kValueEnd = "whitespace, `#`, `,`, `]`, `}`, newline";
inline constexpr std::string_view kDateSeparator = "`-`";
inline constexpr std::string_view kTimeSeparator = "`:`";
inline constexpr std::string_view kMonth = "month 01 to 12";
inline constexpr std::string_view kDay = "day within the month";
inline constexpr std::string_view kHour = "hour 00 to 23";
inline constexpr std::string_view kMinute = "minute 00 to 59";
inline constexpr std::string_view kSecond = "second 00 to 60";
inline constexpr std::string_view kOffset = "`Z`, `+`, `-`";
}  // namespace expect

}  // namespace quillon::toml::msg
