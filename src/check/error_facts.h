// What a page or a person needs to know about one of the daemon's error
// descriptions, read back from the description itself, so that the facts
// can never disagree with the line the daemon writes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quillon::check {

struct ErrorFacts {
  std::string message;                // one line
  std::optional<size_t> line;         // from 1
  std::optional<size_t> column;       // as the description counts it
  std::optional<size_t> length;       // carets under the line (TOML only)
  std::optional<std::string> in_key;  // the key path of a TOML error that has no place
};

// A TOML reader's description: with a place, the laid-out header
//   TOML parse error at line L, column C / gutter / quoted line / carets
// then the message (possibly several lines, joined here by ", "); without
// one, the message and perhaps "in `a.b`". Anything else (an OS error,
// "illegal Mode") is its own message.
ErrorFacts toml_error_facts(std::string_view description);

// A JSON reader's description: "<message> at line L column C", the column
// counting bytes. The message is the whole description, as the daemon
// writes it on one line; an OS or UTF-8 error has no place.
ErrorFacts json_error_facts(std::string_view description);

// N of a description that ends in "(os error N)".
std::optional<int> os_error_number(std::string_view description);

}  // namespace quillon::check
