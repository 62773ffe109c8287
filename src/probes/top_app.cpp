#include "probes/top_app.h"

#include <array>

#include "os/utf8.h"

namespace quillon {
namespace {

constexpr std::string_view kSessionMarker = "Session{";
constexpr std::string_view kPackageMarker = "package=";
constexpr size_t kPidField = 3;      // the fourth field
constexpr size_t kPackageField = 2;  // the third field

// The last line (split at line feeds, without a trailing carriage return)
// that contains marker. A final line feed does not start another line.
std::optional<std::string_view> last_line_with(std::string_view text, std::string_view marker) {
  size_t end = text.size();
  if (end > 0 && text[end - 1] == '\n') --end;
  for (;;) {
    const size_t newline = end == 0 ? std::string_view::npos : text.rfind('\n', end - 1);
    const size_t begin = newline == std::string_view::npos ? 0 : newline + 1;
    std::string_view line = text.substr(begin, end - begin);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.find(marker) != std::string_view::npos) return line;
    if (newline == std::string_view::npos) return std::nullopt;
    end = newline;
  }
}

}  // namespace

std::optional<std::string_view> nth_field(std::string_view line, size_t index) {
  size_t pos = 0;
  size_t field = 0;
  while (pos < line.size()) {
    while (pos < line.size()) {
      const size_t space = white_space_length_at(line, pos);
      if (space == 0) break;
      pos += space;
    }
    if (pos == line.size()) break;
    const size_t begin = pos;
    while (pos < line.size() && white_space_length_at(line, pos) == 0) ++pos;
    if (field++ == index) return line.substr(begin, pos - begin);
  }
  return std::nullopt;
}

std::optional<int32_t> parse_pid(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > int64_t{INT32_MAX} + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
  return static_cast<int32_t>(value);
}

std::optional<ObservedApp> extract_top_app(std::string_view output) {
  const auto session = last_line_with(output, kSessionMarker);
  if (!session) return std::nullopt;
  const auto pid_field = nth_field(*session, kPidField);
  if (!pid_field) return std::nullopt;
  const auto pid = parse_pid(pid_field->substr(0, pid_field->find(':')));
  if (!pid) return std::nullopt;

  const auto package_line = last_line_with(output, kPackageMarker);
  if (!package_line) return std::nullopt;
  const auto package_field = nth_field(*package_line, kPackageField);
  if (!package_field) return std::nullopt;
  const size_t first = package_field->find('=');
  if (first == std::string_view::npos) return std::nullopt;
  std::string_view package = package_field->substr(first + 1);
  package = package.substr(0, package.find('='));
  return ObservedApp{package, *pid};
}

ObservedApp query_top_app(const char* dumpsys, ToolOutput& output) {
  std::array<const char*, 4> argv = {dumpsys, "window", "visible-apps", nullptr};
  auto text = run_tool(dumpsys, const_cast<char* const*>(argv.data()), output);  // NOLINT
  if (!text) return ObservedApp{};
  return extract_top_app(*text).value_or(ObservedApp{});
}

}  // namespace quillon
