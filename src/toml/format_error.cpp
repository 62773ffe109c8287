/*
 * Renders an error as text, with the faulty line and carets under it when there is a span.
 * format_error clamps the span to the text, asks position_of for line and column, and cuts out the
 * line with line_begin and line_end. position_of uses the same line_begin, so the column matches
 * the line that is shown.
 */
#include "toml/format_error.h"

#include <algorithm>

#include "text/number_text.h"

namespace quillon::toml {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// The search starts one before the offset, so an offset on a line feed belongs to the line which
// that line feed ends.
size_t line_begin(std::string_view text, size_t offset) {
  size_t newline = text.rfind('\n', offset == 0 ? 0 : offset - 1);
  if (offset == 0 || newline == std::string_view::npos) return text.starts_with(kBom) && offset >= 3 ? 3 : 0;
  return newline + 1;
}

size_t line_end(std::string_view text, size_t offset) {
  size_t newline = text.find('\n', offset);
  size_t end = newline == std::string_view::npos ? text.size() : newline;
  // CRLF: the carriage return belongs to the line end.
  if (end > 0 && end > offset && text[end - 1] == '\r') --end;
  return end;
}

}  // namespace

Position position_of(std::string_view text, size_t offset) {
  offset = std::min(offset, text.size());
  Position position;
  position.line =
      1 + static_cast<size_t>(std::count(text.begin(), text.begin() + static_cast<ptrdiff_t>(offset), '\n'));
  size_t begin = line_begin(text, offset);
  position.column = 1;
  for (size_t i = begin; i < offset; ++i) {
    // Count lead bytes only, so a multi-byte character counts once.
    if ((static_cast<unsigned char>(text[i]) & 0xC0u) != 0x80u) ++position.column;
  }
  return position;
}

std::string format_error(std::string_view text, const TomlError& error) {
  std::string out;
  if (error.span) {
    size_t begin = std::min<size_t>(error.span->begin, text.size());
    size_t end = std::max<size_t>(begin, std::min<size_t>(error.span->end, text.size()));
    Position at = position_of(text, begin);
    size_t first = line_begin(text, begin);
    size_t last = std::max(line_end(text, begin), begin);
    std::string line = text::decimal(at.line);
    std::string gutter(line.size() + 1, ' ');
    // A span from 4 to 9 on a line ending at 20 gives 1 + (9 - 4 - 1) = 5 carets. Cutting at last
    // keeps a span of several lines to its first line, and an empty span still gets one caret.
    size_t carets = 1 + (std::min(end, last) > begin + 1 ? std::min(end, last) - begin - 1 : 0);

    out += "TOML parse error at line ";
    out += line;
    out += ", column ";
    out += text::decimal(at.column);
    out += '\n';
    out += gutter;
    out += "|\n";
    out += line;
    out += " | ";
    out += text.substr(first, last - first);
    out += '\n';
    out += gutter;
    out += '|';
    // The source row has a bar and a space before its text, so column C lies C places after the
    // bar, and C spaces put the caret under it.
    out.append(at.column, ' ');
    out.append(carets, '^');
    out += '\n';
  }
  out += error.message;
  out += '\n';
  if (!error.span && !error.keys.empty()) {
    out += "in `";
    for (size_t i = 0; i < error.keys.size(); ++i) {
      if (i > 0) out += '.';
      out += error.keys[i];
    }
    out += "`\n";
  }
  return out;
}

}  // namespace quillon::toml
