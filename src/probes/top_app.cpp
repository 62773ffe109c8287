#include "probes/top_app.h"

#include <string.h>

#include <algorithm>
#include <array>

#include "base/utf8.h"

namespace quillon {
namespace {

constexpr std::string_view kSessionMarker = "Session{";
constexpr std::string_view kPackageMarker = "package=";
constexpr size_t kPidField = 3;      // the fourth field
constexpr size_t kPackageField = 2;  // the third field

// Where the last occurrence of marker in text starts, or npos. The text is
// searched a block at a time from its end (blocks overlapping by the
// marker's length less one, each twice the one before up to a limit), so
// that a marker near the end, where the window manager lists the app in
// front, is found at once, and one near the start costs one fast forward
// pass rather than a walk byte by byte.
size_t find_last(std::string_view text, std::string_view marker) {
  constexpr size_t kFirstBlock = 1024;
  constexpr size_t kLargestBlock = size_t{64} * 1024;
  size_t end = text.size();
  for (size_t block_size = kFirstBlock; end >= marker.size();
       block_size = std::min(2 * block_size, kLargestBlock)) {
    const size_t begin = end > block_size ? end - block_size : 0;
    const char* block = text.data() + begin;
    const char* last = nullptr;
    for (const char* at = block; at != nullptr; ++at) {
      at = static_cast<const char*>(
          ::memmem(at, end - static_cast<size_t>(at - text.data()), marker.data(), marker.size()));
      if (at == nullptr) break;
      last = at;
    }
    if (last != nullptr) return static_cast<size_t>(last - text.data());
    if (begin == 0) break;
    end = begin + marker.size() - 1;
  }
  return std::string_view::npos;
}

// The last line (split at line feeds, without a trailing carriage return)
// that contains marker: the line of the marker's last occurrence, since a
// marker holds no line feed.
std::optional<std::string_view> last_line_with(std::string_view text, std::string_view marker) {
  const size_t at = find_last(text, marker);
  if (at == std::string_view::npos) return std::nullopt;
  const size_t newline_before = text.rfind('\n', at);
  const size_t begin = newline_before == std::string_view::npos ? 0 : newline_before + 1;
  const size_t end = std::min(text.find('\n', at + marker.size()), text.size());
  std::string_view line = text.substr(begin, end - begin);
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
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

std::optional<ObservedApp> extract_top_app(std::string_view output, std::string& decoded_package) {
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
  if (!is_valid_utf8(package)) {
    decode_utf8_lossy_into(package, decoded_package);
    package = decoded_package;
  }
  return ObservedApp{package, *pid};
}

ObservedApp query_top_app(const char* dumpsys, ToolBuffer& output, std::string& decoded_package) {
  std::array<const char*, 4> argv = {dumpsys, "window", "visible-apps", nullptr};
  auto bytes = run_tool(dumpsys, const_cast<char* const*>(argv.data()), output);  // NOLINT
  if (!bytes) return ObservedApp{};
  // Only the package is decoded, and only when it holds ill-formed bytes.
  return extract_top_app(*bytes, decoded_package).value_or(ObservedApp{});
}

}  // namespace quillon
