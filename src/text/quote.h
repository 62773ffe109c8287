// Text as it appears inside a message: in double quotes, with escapes for
// what would not show (string "a\"b\n").
#pragma once

#include <string>
#include <string_view>

namespace quillon::text {

// The input is valid UTF-8. Quote, backslash, tab, carriage return, line
// feed and NUL get their short escapes; other control characters, format
// characters, separators, bidirectional controls and combining marks
// become \u{hex}.
std::string quote_for_message(std::string_view text);

}  // namespace quillon::text
