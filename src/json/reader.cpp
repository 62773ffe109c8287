/*
 * Walks a JSON document token by token over a single cursor, leaving the nesting to the caller.
 * For an object the caller enters it, repeats next_key, colon and a read of the value until
 * next_key returns nothing, then closes with end_object; arrays pair has_element with end_array in
 * the same way. The caller's flag tells the first item, which needs no comma, from later ones. A
 * closing bracket is left in place until the end call consumes it.
 */
#include "json/reader.h"

#include "json/number.h"
#include "json/string.h"
#include "text/record_messages.h"

namespace quillon::json {

JsonResult<unsigned char> Reader::peek_value() {
  auto byte = cursor_.skip_white_space();
  if (!byte) return fail(cursor_.peek_error(Syntax::kEofWhileParsingValue));
  return *byte;
}

JsonResult<std::optional<std::string>> Reader::next_key(bool& first) {
  auto byte = cursor_.skip_white_space();
  if (!byte) return fail(cursor_.peek_error(Syntax::kEofWhileParsingObject));
  if (*byte == '}') return std::nullopt;
  // A comma before the first key is not consumed here, so "{," ends below as a key that is not a
  // string.
  if (*byte == ',' && !first) {
    cursor_.eat();
    byte = cursor_.skip_white_space();
  } else if (first) {
    first = false;
  } else {
    return fail(cursor_.peek_error(Syntax::kExpectedObjectCommaOrEnd));
  }
  if (!byte) return fail(cursor_.peek_error(Syntax::kEofWhileParsingValue));
  if (*byte == '"') {
    cursor_.eat();
    auto key = read_string_body(cursor_);
    if (!key) return fail(key.error());
    return std::optional<std::string>(std::move(*key));
  }
  // Only reached after a comma, since a brace seen at the first look has already returned.
  if (*byte == '}') return fail(cursor_.peek_error(Syntax::kTrailingComma));
  return fail(cursor_.peek_error(Syntax::kKeyMustBeAString));
}

JsonResult<> Reader::colon() {
  auto byte = cursor_.skip_white_space();
  if (!byte) return fail(cursor_.peek_error(Syntax::kEofWhileParsingObject));
  if (*byte != ':') return fail(cursor_.peek_error(Syntax::kExpectedColon));
  cursor_.eat();
  return {};
}

JsonResult<bool> Reader::has_element(bool& first) {
  auto byte = cursor_.skip_white_space();
  if (!byte) return fail(cursor_.peek_error(Syntax::kEofWhileParsingList));
  if (*byte == ']') return false;
  if (first) {
    first = false;
    return true;
  }
  if (*byte != ',') return fail(cursor_.peek_error(Syntax::kExpectedListCommaOrEnd));
  cursor_.eat();
  byte = cursor_.skip_white_space();
  if (!byte) return fail(cursor_.peek_error(Syntax::kEofWhileParsingValue));
  if (*byte == ']') return fail(cursor_.peek_error(Syntax::kTrailingComma));
  return true;
}

JsonResult<> Reader::end_object() {
  auto byte = cursor_.skip_white_space();
  if (!byte) return fail(cursor_.peek_error(Syntax::kEofWhileParsingObject));
  if (*byte == ',') return fail(cursor_.peek_error(Syntax::kTrailingComma));
  if (*byte != '}') return fail(cursor_.peek_error(Syntax::kTrailingCharacters));
  cursor_.eat();
  return {};
}

JsonResult<> Reader::end_array() {
  auto byte = cursor_.skip_white_space();
  if (!byte) return fail(cursor_.peek_error(Syntax::kEofWhileParsingList));
  if (*byte == ',') {
    cursor_.eat();
    // Looks past the comma to choose the message: "[1,]" has a trailing comma, while "[1,2]"
    // closed after one element has trailing characters. The end of the document compares unequal
    // to ']' and gives the latter too.
    const bool closes = cursor_.skip_white_space() == ']';
    return fail(cursor_.peek_error(closes ? Syntax::kTrailingComma : Syntax::kTrailingCharacters));
  }
  if (*byte != ']') return fail(cursor_.peek_error(Syntax::kTrailingCharacters));
  cursor_.eat();
  return {};
}

JsonResult<> Reader::literal(std::string_view rest) {
  cursor_.eat();
  for (char expected : rest) {
    auto byte = cursor_.next();
    // next does not move at the end, so this error sits at the document's length, while a mismatch
    // below counts the wrong byte as consumed.
    if (!byte) return fail(cursor_.error(Syntax::kEofWhileParsingValue));
    if (*byte != static_cast<unsigned char>(expected)) return fail(cursor_.error(Syntax::kExpectedIdent));
  }
  return {};
}

JsonResult<std::string> Reader::string() {
  cursor_.eat();
  return read_string_body(cursor_);
}

JsonResult<std::string> Reader::describe_value() {
  // Skips no white space itself, so peek_value must have run. At the end of the document NUL
  // matches no case and gives "expected value".
  const unsigned char first = cursor_.peek_or_nul();
  switch (first) {
    case 'n':
      if (auto null = literal("ull"); !null) return fail(null.error());
      return std::string(text::msg::kNull);
    case 't':
      if (auto yes = literal("rue"); !yes) return fail(yes.error());
      return std::string(text::describe_boolean(true));
    case 'f':
      if (auto no = literal("alse"); !no) return fail(no.error());
      return std::string(text::describe_boolean(false));
    case '"': {
      auto value = string();
      if (!value) return fail(value.error());
      return text::describe_string(*value);
    }
    case '[':
      return std::string(text::msg::kSequence);
    case '{':
      return std::string(text::msg::kMap);
    default:
      break;
  }
  const bool negative = first == '-';
  if (negative || (first >= '0' && first <= '9')) {
    // read_number starts after the sign and learns of it from the flag.
    if (negative) cursor_.eat();
    auto number = read_number(cursor_, negative);
    if (!number) return fail(number.error());
    return describe_number(*number);
  }
  return fail(cursor_.peek_error(Syntax::kExpectedValue));
}

JsonResult<> Reader::finish() {
  if (cursor_.skip_white_space()) return fail(cursor_.peek_error(Syntax::kTrailingCharacters));
  return {};
}

JsonError Reader::place(JsonError error) const {
  // An error already placed keeps its position, so passing it up through several calls does not
  // move it.
  if (!error.offset) error.offset = cursor_.offset();
  return error;
}

}  // namespace quillon::json
