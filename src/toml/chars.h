// Byte classes of the TOML grammar.
#pragma once

#include <cstddef>
#include <string_view>

#include "text/number_text.h"

namespace quillon::toml {

using text::is_digit;
using text::is_hex_digit;

inline bool is_ws(char c) { return c == ' ' || c == '\t'; }
inline bool is_bare_key_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || is_digit(c) || c == '_' || c == '-';
}
// A control character that no string or comment may hold (tab is allowed).
inline bool is_forbidden_control(unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7f; }

}  // namespace quillon::toml
