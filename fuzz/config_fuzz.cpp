// The configuration file as load_config hands it to parse_config: any valid
// UTF-8 text. Beyond not crashing, a result must be stable and every placed
// error must quote the line and column it names.
#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "config/parse_config.h"
#include "fuzz_check.h"
#include "reference_text.h"

namespace quillon::fuzz {
namespace {

// Feeds each text to parse_config twice and demands the same outcome both times. Bytes that are
// not valid UTF-8 return -1 before parsing, which keeps libFuzzer from adding them to its corpus.
// A refused text must carry a description, and one that opens like a placed error is taken apart
// line by line against the source text; an accepted text has its default modes and its package
// table examined. A broken property aborts inside check, so later steps can rely on what earlier
// ones established.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t begin = 0;
  for (;;) {
    const size_t end = text.find('\n', begin);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(begin));
      return lines;
    }
    lines.push_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
}

// Leaves pos on the first byte after the digits, where the caller looks for the next piece of the
// header. For an unsigned type from_chars takes neither white space nor a sign, so those, a
// missing number and one too large for size_t all abort here instead of returning 0.
size_t read_number(std::string_view text, size_t& pos) {
  size_t value = 0;
  const auto [end, ec] = std::from_chars(text.data() + pos, text.data() + text.size(), value);
  check(ec == std::errc{}, "error header without a number", text);
  pos = static_cast<size_t>(end - text.data());
  return value;
}

// split_lines cuts only at line feeds, so a source line can still hold a carriage return or a
// leading byte order mark that the quotation lacks. Each recursion drops one mark and tries again:
// a mark, "x" and a carriage return match a quoted "x" on the second call.
bool same_line(std::string_view quoted, std::string_view line) {
  if (quoted == line) return true;
  if (line.ends_with('\r') && quoted == line.substr(0, line.size() - 1)) return true;
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  return line.starts_with(kBom) && same_line(quoted, line.substr(kBom.size()));
}

// The four-line header of a placed error: where, a blank gutter, the line
// itself and a caret under the column.
void check_placed_error(std::string_view text, std::string_view description) {
  constexpr std::string_view kHead = "TOML parse error at line ";
  if (!description.starts_with(kHead)) return;
  const auto out = split_lines(description);
  // Must come before the indexing below, which reads out[0] to out[4].
  check(out.size() >= 5, "placed error shorter than five lines", description);
  size_t pos = kHead.size();
  const size_t line = read_number(out[0], pos);
  check(out[0].substr(pos).starts_with(", column "), "no column in the error header", description);
  pos += std::string_view(", column ").size();
  const size_t column = read_number(out[0], pos);
  check(pos == out[0].size(), "junk after the column", description);

  const auto lines = split_lines(text);
  check(line >= 1 && line <= lines.size(), "error line outside the text", description);
  check(column >= 1, "error column below 1", description);
  const std::string_view source = lines[line - 1];
  // Columns count code points, not bytes, and may stand one past the end: a line holding only a
  // two-byte letter allows columns 1 and 2.
  check(column <= code_points(source).size() + 1, "error column beyond the end of its line", description);

  const std::string number = std::to_string(line);
  const std::string gutter(number.size() + 1, ' ');
  check(out[1] == gutter + "|", "second line is not the empty gutter", description);
  check(out[2].starts_with(number + " | ") && same_line(out[2].substr(number.size() + 3), source),
        "third line does not quote the source line", description);
  // The first of the spaces matches the one after the bar in the quoted line, so column 1 puts the
  // caret under the first character. More carets may follow, but nothing else.
  const std::string caret_prefix = gutter + "|" + std::string(column, ' ') + "^";
  check(out[3].starts_with(caret_prefix) &&
            out[3].find_first_not_of('^', caret_prefix.size()) == std::string_view::npos,
        "fourth line has no caret under the column", description);
  check(!out[4].empty(), "placed error without a message", description);
}

bool same_config(const Config& a, const Config& b) {
  return a.app_modes == b.app_modes && a.onscreen_mode == b.onscreen_mode &&
         a.offscreen_mode == b.offscreen_mode;
}

}  // namespace
}  // namespace quillon::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quillon::fuzz;
  const std::string_view text = as_text(data, size);
  if (!quillon::is_valid_utf8(text)) return -1;  // refused before parsing ever starts
  const auto first = quillon::parse_config(text);
  const auto again = quillon::parse_config(text);
  check(first.has_value() == again.has_value(), "the same text parsed twice gave different outcomes");
  if (!first) {
    check(!first.error().description.empty(), "an error without a description");
    check(first.error().description == again.error().description, "the same text gave two error texts");
    check_placed_error(text, first.error().description);
    return 0;
  }
  check(same_config(*first, *again), "the same text parsed twice gave different configs");
  check(static_cast<int>(first->onscreen_mode) <= 6 && static_cast<int>(first->offscreen_mode) <= 6,
        "a default mode outside the seven");
  size_t walked = 0;
  for (const auto& [package, mode] : first->app_modes) {
    check(mode >= quillon::Mode::powersave && mode <= quillon::Mode::fast,
          "a listed package with a mode no list has", package);
    // Looking up each walked key also exposes a package listed twice with different modes, since
    // one lookup would return the other entry's mode.
    const auto found = first->app_modes.find(package);
    check(found != first->app_modes.end() && found->first == package && found->second == mode,
          "a listed package that its own table does not find", package);
    ++walked;
  }
  check(walked == first->app_modes.size(), "the table walks another number of packages than it holds");
  return 0;
}
