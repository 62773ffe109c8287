// The one line format of everything the simulated device records (the
// scripted dumpsys, the recording profile script) and the harness reads back.
//
// One record per line: a kind, then `key=value` fields, each separated by a
// single space or tab:
//
//     call tick=3 arg=performance pid=2101 pkg=com.example.browser
//
// A key may repeat (one `arg=` per argument, in order). Keys and values are
// escaped with one rule: every byte outside the printable ASCII range
// `!`..`~`, and `%` and `=`, is written `%HH` (two upper-case hex digits), so
// space, tab, newline and non-UTF-8 bytes never reach the line raw. The kind
// is a plain word. The shell writer in tools/dumpsys.sh applies the same rule.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillon::e2e {

struct Record {
  std::string kind;
  std::vector<std::pair<std::string, std::string>> fields;  // in line order, unescaped

  Record& add(std::string key, std::string value);
  // The first value of the key; nothing when it is absent.
  [[nodiscard]] std::optional<std::string> get(std::string_view key) const;
  // Every value of the key, in line order.
  [[nodiscard]] std::vector<std::string> all(std::string_view key) const;
  bool operator==(const Record&) const = default;
};

enum class RecordError : std::uint8_t { kEmptyLine, kNoKind, kFieldWithoutEquals, kEmptyKey, kBadEscape };
[[nodiscard]] std::string_view record_error_name(RecordError error);

[[nodiscard]] std::string escape_record_text(std::string_view text);
// The line without its newline.
[[nodiscard]] std::string format_record(const Record& record);
// One line (a trailing newline is allowed).
[[nodiscard]] std::expected<Record, RecordError> parse_record(std::string_view line);

}  // namespace quillon::e2e
