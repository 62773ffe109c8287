/*
 * Reads one string or boolean by peeking at its first byte, which decides how to go on; any other
 * start becomes a type error naming what was found.
 */
#include "json/value.h"

#include "text/record_messages.h"

namespace quillon::json {

JsonError type_error(Reader& reader, std::string_view expected) {
  auto found = reader.describe_value();
  if (!found) return std::move(found.error());
  return reader.place(shape_error(text::invalid_type(*found, expected)));
}

JsonResult<std::string> read_string(Reader& reader) {
  auto first = reader.peek_value();
  if (!first) return fail(first.error());
  if (*first != '"') return fail(type_error(reader, msg::kExpectString));
  return reader.string();
}

JsonResult<bool> read_bool(Reader& reader) {
  auto first = reader.peek_value();
  if (!first) return fail(first.error());
  if (*first == 't') {
    // The peeked 't' has already chosen the word, so a misspelt one fails with literal's error,
    // not as a type error.
    if (auto literal = reader.literal("rue"); !literal) return fail(literal.error());
    return true;
  }
  if (*first == 'f') {
    if (auto literal = reader.literal("alse"); !literal) return fail(literal.error());
    return false;
  }
  return fail(type_error(reader, msg::kExpectBoolean));
}

}  // namespace quillon::json
