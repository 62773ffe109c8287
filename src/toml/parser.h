// Reads TOML 1.0 text into a Document.
#pragma once

#include <expected>
#include <string_view>

#include "toml/document.h"
#include "toml/error.h"

namespace quillon::toml {

// Deepest nesting of arrays and inline tables; deeper text is refused
// instead of being allowed to exhaust the stack.
inline constexpr int kMaxDepth = 128;

// A leading UTF-8 byte-order mark is skipped. The document refers to text,
// which must outlive it.
std::expected<Document, TomlError> parse(std::string_view text);

}  // namespace quillon::toml
