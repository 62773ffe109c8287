// A pull reader over one JSON document. The caller drives it value by value:
// it looks at what comes next, enters objects and arrays, asks for keys and
// elements, and takes or skips each value. Every error carries the number of
// bytes consumed when it was raised.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "json/cursor.h"
#include "json/error.h"

namespace quillon::json {

class Reader {
 public:
  explicit Reader(std::string_view document) : cursor_(document) {}

  std::string_view document() const { return cursor_.document(); }

  // Skips white space and returns the first byte of the value that follows,
  // without consuming it.
  JsonResult<unsigned char> peek_value();

  // Consumes the '[' or '{' that peek_value returned.
  void enter() { cursor_.eat(); }

  // Inside an object: the next key, or nothing at the closing brace (which
  // stays for end_object). `first` is the caller's per-object flag.
  JsonResult<std::optional<std::string>> next_key(bool& first);
  // Between a key and its value.
  JsonResult<> colon();
  // Inside an array: whether another element follows. `first` as above.
  JsonResult<bool> has_element(bool& first);

  // After the last key or element the caller wanted.
  JsonResult<> end_object();
  JsonResult<> end_array();

  // The literal whose first byte peek_value returned; `rest` is what must follow it.
  JsonResult<> literal(std::string_view rest);
  // After peek_value returned '"'.
  JsonResult<std::string> string();

  // Consumes a scalar value and returns its short description; an object or
  // array is described as it stands at its bracket, not consumed.
  JsonResult<std::string> describe_value();

  // Reads one value of any type and depth and drops it. Nesting is tracked
  // on the heap, so depth costs one byte, not a stack frame.
  JsonResult<> skip_value();

  // After the top-level value: only white space may follow.
  JsonResult<> finish();

  // Gives an error that has no position yet the one reached now.
  JsonError place(JsonError error) const;

 private:
  Cursor cursor_;
};

}  // namespace quillon::json
