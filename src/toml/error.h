// What went wrong and where, as data. Laying it out for a person is
// format_error's job alone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "toml/value.h"

namespace quillon::toml {

enum class ErrorKind : uint8_t {
  syntax,
  duplicate_key,
  extend_non_table,
  out_of_range,
  recursion_limit,
  too_large,
  schema,  // raised by a reader of the document, not by the parser
};

struct TomlError {
  ErrorKind kind = ErrorKind::syntax;
  std::string message;            // may hold several lines; no final line feed
  std::optional<Span> span;       // the faulty text, when there is one
  std::vector<std::string> keys;  // root-to-value key path, shown when span is absent
};

}  // namespace quillon::toml
