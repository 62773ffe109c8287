// Every fixed text the JSON reader produces: its syntax messages and the
// position suffix. The shape errors and the descriptions of values in them
// are the record messages of text/record_messages.h.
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

namespace msg {

// Position suffix: "<message> at line L column C".
inline constexpr std::string_view kAtLine = " at line ";
inline constexpr std::string_view kColumn = " column ";

// The reader's own names for the scalar types it checks.
inline constexpr std::string_view kExpectString = "a string";
inline constexpr std::string_view kExpectBoolean = "a boolean";

}  // namespace msg
}  // namespace quillon::json
