// Typed values on top of the pull reader: a value of the wrong JSON type
// becomes "invalid type: <what was found>, expected <what was wanted>".
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "json/reader.h"

namespace quillon::json {

// Consumes the value at hand as far as describe_value does and returns the
// type error, placed there (or the syntax error met on the way).
JsonError type_error(Reader& reader, std::string_view expected);

JsonResult<std::string> read_string(Reader& reader);
JsonResult<bool> read_bool(Reader& reader);

// A record given as an object or as an array. read_object and read_array
// run after the bracket is consumed and stop before the closing one. The
// closing bracket is checked even when they fail, and their shape errors
// are placed after it.
template <class T, class ReadObject, class ReadArray>
JsonResult<T> read_record(Reader& reader, std::string_view expected, ReadObject&& read_object,
                          ReadArray&& read_array) {
  auto first = reader.peek_value();
  if (!first) return fail(first.error());
  if (*first != '{' && *first != '[') return fail(type_error(reader, expected));
  reader.enter();
  const bool is_object = *first == '{';
  JsonResult<T> value =
      is_object ? std::forward<ReadObject>(read_object)(reader) : std::forward<ReadArray>(read_array)(reader);
  JsonResult<> end = is_object ? reader.end_object() : reader.end_array();
  if (!value) return fail(reader.place(std::move(value.error())));
  if (!end) return fail(std::move(end.error()));
  return value;
}

}  // namespace quillon::json
