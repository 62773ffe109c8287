// Error data of the JSON reader and the one formatter that lays it out.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "json/messages.h"

namespace quillon::json {

struct JsonError {
  std::string message;
  // Bytes of the document consumed when the error was raised. Shape errors
  // start without one and get it from the value reader that sees them last
  // (so that a missing field points past the closing bracket).
  std::optional<size_t> offset;
};

template <class T = void>
using JsonResult = std::expected<T, JsonError>;

inline std::unexpected<JsonError> fail(JsonError error) { return std::unexpected(std::move(error)); }

struct LineColumn {
  size_t line = 1;
  size_t column = 0;
};

// Line from 1; column counts the bytes of that line before offset.
LineColumn line_column(std::string_view document, size_t offset);

// "<message> at line L column C". An error that was never placed is
// placed at the end of the document.
std::string render(std::string_view document, const JsonError& error);

// A shape error (one of text/record_messages.h), not yet placed.
inline JsonError shape_error(std::string message) { return JsonError{std::move(message), std::nullopt}; }

}  // namespace quillon::json
