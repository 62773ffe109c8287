// The byte cursor under the JSON reader: what has been consumed, what comes
// next, and syntax errors placed at the consumed count.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "json/error.h"
#include "json/messages.h"

namespace quillon::json {

class Cursor {
 public:
  explicit Cursor(std::string_view document) : document_(document) {}

  std::string_view document() const { return document_; }
  size_t offset() const { return offset_; }
  bool at_end() const { return offset_ >= document_.size(); }

  std::optional<unsigned char> peek() const {
    if (at_end()) return std::nullopt;
    return static_cast<unsigned char>(document_[offset_]);
  }
  // NUL stands in for the end where any non-digit would do.
  unsigned char peek_or_nul() const { return peek().value_or('\0'); }
  void eat() { ++offset_; }
  std::optional<unsigned char> next() {
    auto byte = peek();
    if (byte) eat();
    return byte;
  }
  void skip_to_end() { offset_ = document_.size(); }

  // Skips space, tab, line feed and carriage return; returns what follows.
  std::optional<unsigned char> skip_white_space() {
    while (auto byte = peek()) {
      if (*byte != ' ' && *byte != '\t' && *byte != '\n' && *byte != '\r') return byte;
      eat();
    }
    return std::nullopt;
  }

  // At what has been consumed.
  JsonError error(Syntax syntax) const { return JsonError{std::string(syntax_message(syntax)), offset_}; }
  // The byte looked at (if any) counts as consumed.
  JsonError peek_error(Syntax syntax) const {
    return JsonError{std::string(syntax_message(syntax)), at_end() ? offset_ : offset_ + 1};
  }

 private:
  std::string_view document_;
  size_t offset_ = 0;
};

}  // namespace quillon::json
