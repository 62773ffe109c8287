// The one place that lays a TomlError out for a person, and the only place
// that turns byte offsets into lines and columns.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "toml/error.h"

namespace quillon::toml {

struct Position {
  size_t line = 0;    // from 1, counting line feeds before the offset
  size_t column = 0;  // from 1, in characters (UTF-8 sequences) within the line
};

// A byte-order mark at the start of the text is not a character of the
// first line: it is invisible, so counting it would move the caret.
Position position_of(std::string_view text, size_t offset);

// With a span:
//   TOML parse error at line L, column C
//   <G+1 spaces>|
//   L | <the line, without its line end>
//   <G+1 spaces>|<C spaces>^^^  (one per byte of the span on that line, at least one)
//   <message>
// Without a span: the message, then "in `a.b`" when the error has keys.
// Every line ends with a line feed.
std::string format_error(std::string_view text, const TomlError& error);

}  // namespace quillon::toml
