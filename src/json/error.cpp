#include "json/error.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace quillon::json {
namespace {

void append_number(std::string& out, size_t value) {
  std::array<char, 24> digits{};
  auto [end, ec] = std::to_chars(digits.data(), digits.data() + digits.size(), value);
  (void)ec;
  out.append(digits.data(), end);
}

}  // namespace

LineColumn line_column(std::string_view document, size_t offset) {
  const std::string_view before = document.substr(0, std::min(offset, document.size()));
  const size_t last_feed = before.rfind('\n');
  const size_t line_start = last_feed == std::string_view::npos ? 0 : last_feed + 1;
  const auto feeds = static_cast<size_t>(std::count(before.begin(), before.begin() + line_start, '\n'));
  return LineColumn{feeds + 1, before.size() - line_start};
}

std::string render(std::string_view document, const JsonError& error) {
  const LineColumn at = line_column(document, error.offset.value_or(document.size()));
  std::string out = error.message;
  out += text::kAtLine;
  append_number(out, at.line);
  out += text::kColumn;
  append_number(out, at.column);
  return out;
}

JsonError invalid_type(std::string_view found, std::string_view expected) {
  std::string message(text::kInvalidType);
  message += found;
  message += text::kExpected;
  message += expected;
  return JsonError{std::move(message), std::nullopt};
}

JsonError invalid_length(size_t length, std::string_view expected) {
  std::string message(text::kInvalidLength);
  append_number(message, length);
  message += text::kExpected;
  message += expected;
  return JsonError{std::move(message), std::nullopt};
}

JsonError missing_field(std::string_view field) {
  std::string message(text::kMissingField);
  message += field;
  message += text::kFieldEnd;
  return JsonError{std::move(message), std::nullopt};
}

JsonError duplicate_field(std::string_view field) {
  std::string message(text::kDuplicateField);
  message += field;
  message += text::kFieldEnd;
  return JsonError{std::move(message), std::nullopt};
}

}  // namespace quillon::json
