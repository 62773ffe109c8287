/*
 * Reads facts back out of error text by looking for fixed phrases in it. The TOML and JSON readers
 * both parse numbers through whole_number and give a line only together with a column; when either
 * fails to parse, the text serves as the message alone. Splitting is done on views into the
 * caller's description, and what is kept is copied into strings. The OS error lookup stands apart
 * and returns just a number.
 */
#include "check/error_facts.h"

#include <charconv>
#include <vector>

namespace quillon::check {
namespace {

constexpr std::string_view kTomlHeader = "TOML parse error at line ";
constexpr std::string_view kTomlColumn = ", column ";
constexpr std::string_view kJsonLine = " at line ";
constexpr std::string_view kJsonColumn = " column ";
constexpr std::string_view kOsError = " (os error ";
constexpr std::string_view kInKey = "in `";
constexpr size_t kHeaderLines = 4;

// The whole of text as a decimal number, nothing else.
std::optional<size_t> whole_number(std::string_view text) {
  size_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it can't use without reporting an error, so for "12x"
  // only the test on end refuses the text. Overflow shows up in ec.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    // Without a further newline, end is npos and substr takes the rest. A trailing newline adds no
    // empty line: "a\n" gives one line, "a\n\n" gives two.
    const size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Message lines after the header (or all of them), the key path taken off.
void take_message(ErrorFacts& facts, std::vector<std::string_view> lines) {
  // A lone line stays the message even if it looks like a key path, so that the message isn't left
  // empty. In "in `a.b`" the path is 8 - 4 - 1 = 3 characters long.
  if (lines.size() > 1 && lines.back().starts_with(kInKey) && lines.back().ends_with('`')) {
    const std::string_view path = lines.back().substr(kInKey.size(), lines.back().size() - kInKey.size() - 1);
    facts.in_key = std::string(path);
    lines.pop_back();
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) facts.message += ", ";
    facts.message += lines[i];
  }
}

}  // namespace

ErrorFacts toml_error_facts(std::string_view description) {
  ErrorFacts facts;
  std::vector<std::string_view> lines = lines_of(description);
  if (lines.size() > kHeaderLines && lines[0].starts_with(kTomlHeader)) {
    const std::string_view place = lines[0].substr(kTomlHeader.size());
    const size_t comma = place.find(kTomlColumn);
    const auto line = whole_number(place.substr(0, comma));
    const auto column = comma == std::string_view::npos
                            ? std::nullopt
                            : whole_number(place.substr(comma + kTomlColumn.size()));
    const std::string_view carets = lines[3];
    const size_t first = carets.find('^');
    if (line && column && first != std::string_view::npos) {
      facts.line = line;
      facts.column = column;
      // Counts from the first caret to the end of the line: 9 characters with the first caret at
      // index 6 give 3.
      facts.length = carets.size() - first;
      take_message(facts, {lines.begin() + kHeaderLines, lines.end()});
      return facts;
    }
  }
  take_message(facts, lines);
  return facts;
}

ErrorFacts json_error_facts(std::string_view description) {
  ErrorFacts facts;
  facts.message = std::string(description);
  // The last match is taken, since the message before the place may contain the same words.
  const size_t at = description.rfind(kJsonLine);
  if (at == std::string_view::npos) return facts;
  const std::string_view place = description.substr(at + kJsonLine.size());
  const size_t space = place.find(kJsonColumn);
  if (space == std::string_view::npos) return facts;
  const auto line = whole_number(place.substr(0, space));
  const auto column = whole_number(place.substr(space + kJsonColumn.size()));
  if (line && column) {
    facts.line = line;
    facts.column = column;
  }
  return facts;
}

std::optional<int> os_error_number(std::string_view description) {
  if (!description.ends_with(')')) return std::nullopt;
  const size_t at = description.rfind(kOsError);
  if (at == std::string_view::npos) return std::nullopt;
  // The closing parenthesis lies past the match, which ends in a space, so the subtraction can't
  // wrap.
  const std::string_view digits =
      description.substr(at + kOsError.size(), description.size() - at - kOsError.size() - 1);
  const auto number = whole_number(digits);
  // The bound keeps the cast to int in range.
  if (!number || *number > 100000) return std::nullopt;
  return static_cast<int>(*number);
}

}  // namespace quillon::check
