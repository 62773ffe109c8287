/*
 * Turns a byte offset into a line and column by counting line feeds, and appends that position to
 * an error's message.
 */
#include "json/error.h"

#include <algorithm>

#include "text/number_text.h"

namespace quillon::json {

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
  out += msg::kAtLine;
  text::append_decimal(out, at.line);
  out += msg::kColumn;
  text::append_decimal(out, at.column);
  return out;
}

}  // namespace quillon::json
