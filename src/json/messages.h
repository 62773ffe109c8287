// Every fixed text the JSON reader produces: its syntax messages, the short
// descriptions of values found, and the pieces of shape errors.
#pragma once

#include <cstdint>
#include <string_view>

namespace quillon::json {

enum class Syntax : uint8_t {
  kEofWhileParsingList,
  kEofWhileParsingObject,
  kEofWhileParsingString,
  kEofWhileParsingValue,
  kExpectedColon,
  kExpectedListCommaOrEnd,
  kExpectedObjectCommaOrEnd,
  kExpectedIdent,
  kExpectedValue,
  kExpectedDoubleQuote,
  kInvalidEscape,
  kInvalidNumber,
  kNumberOutOfRange,
  kInvalidUnicodeCodePoint,
  kControlCharacterInString,
  kKeyMustBeAString,
  kLoneLeadingSurrogateInHexEscape,
  kTrailingComma,
  kTrailingCharacters,
  kUnexpectedEndOfHexEscape,
};

constexpr std::string_view syntax_message(Syntax syntax) {
  switch (syntax) {
    case Syntax::kEofWhileParsingList:
      return "EOF while parsing a list";
    case Syntax::kEofWhileParsingObject:
      return "EOF while parsing an object";
    case Syntax::kEofWhileParsingString:
      return "EOF while parsing a string";
    case Syntax::kEofWhileParsingValue:
      return "EOF while parsing a value";
    case Syntax::kExpectedColon:
      return "expected `:`";
    case Syntax::kExpectedListCommaOrEnd:
      return "expected `,` or `]`";
    case Syntax::kExpectedObjectCommaOrEnd:
      return "expected `,` or `}`";
    case Syntax::kExpectedIdent:
      return "expected ident";
    case Syntax::kExpectedValue:
      return "expected value";
    case Syntax::kExpectedDoubleQuote:
      return "expected `\"`";
    case Syntax::kInvalidEscape:
      return "invalid escape";
    case Syntax::kInvalidNumber:
      return "invalid number";
    case Syntax::kNumberOutOfRange:
      return "number out of range";
    case Syntax::kInvalidUnicodeCodePoint:
      return "invalid unicode code point";
    case Syntax::kControlCharacterInString:
      return "control character (\\u0000-\\u001F) found while parsing a string";
    case Syntax::kKeyMustBeAString:
      return "key must be a string";
    case Syntax::kLoneLeadingSurrogateInHexEscape:
      return "lone leading surrogate in hex escape";
    case Syntax::kTrailingComma:
      return "trailing comma";
    case Syntax::kTrailingCharacters:
      return "trailing characters";
    case Syntax::kUnexpectedEndOfHexEscape:
      return "unexpected end of hex escape";
  }
  return {};
}

namespace text {

// Position suffix: "<message> at line L column C".
inline constexpr std::string_view kAtLine = " at line ";
inline constexpr std::string_view kColumn = " column ";

// Shape errors.
inline constexpr std::string_view kInvalidType = "invalid type: ";
inline constexpr std::string_view kExpected = ", expected ";
inline constexpr std::string_view kInvalidLength = "invalid length ";
inline constexpr std::string_view kMissingField = "missing field `";
inline constexpr std::string_view kDuplicateField = "duplicate field `";
inline constexpr std::string_view kFieldEnd = "`";

// What a value of the wrong type is described as.
inline constexpr std::string_view kNull = "null";
inline constexpr std::string_view kBooleanTrue = "boolean `true`";
inline constexpr std::string_view kBooleanFalse = "boolean `false`";
inline constexpr std::string_view kIntegerPrefix = "integer `";
inline constexpr std::string_view kFloatPrefix = "floating point `";
inline constexpr std::string_view kNumberSuffix = "`";
inline constexpr std::string_view kStringPrefix = "string ";
inline constexpr std::string_view kSequence = "sequence";
inline constexpr std::string_view kMap = "map";

// The reader's own names for the scalar types it checks.
inline constexpr std::string_view kExpectString = "a string";
inline constexpr std::string_view kExpectBoolean = "a boolean";

}  // namespace text
}  // namespace quillon::json
