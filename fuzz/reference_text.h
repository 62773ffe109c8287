// Deliberately plain versions of the text handling that run_tool and the
// dumpsys probes rely on, written straight from Unicode's rules with no
// attention to speed. The fuzz targets hold the real code to them.
#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillon::fuzz {

// Unicode 3.9, "U+FFFD Substitution of Maximal Subparts": each maximal
// subpart of an ill-formed sequence becomes one U+FFFD.
inline std::string reference_lossy_utf8(std::string_view in) {
  struct Range {
    uint8_t low, high;
  };
  std::string out;
  size_t i = 0;
  while (i < in.size()) {
    const auto b0 = static_cast<uint8_t>(in[i]);
    std::vector<Range> tail;  // what the bytes after the lead must be
    if (b0 <= 0x7F) {
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
      tail = {{0x80, 0xBF}};
    } else if (b0 == 0xE0) {
      tail = {{0xA0, 0xBF}, {0x80, 0xBF}};
    } else if ((b0 >= 0xE1 && b0 <= 0xEC) || b0 == 0xEE || b0 == 0xEF) {
      tail = {{0x80, 0xBF}, {0x80, 0xBF}};
    } else if (b0 == 0xED) {
      tail = {{0x80, 0x9F}, {0x80, 0xBF}};
    } else if (b0 == 0xF0) {
      tail = {{0x90, 0xBF}, {0x80, 0xBF}, {0x80, 0xBF}};
    } else if (b0 >= 0xF1 && b0 <= 0xF3) {
      tail = {{0x80, 0xBF}, {0x80, 0xBF}, {0x80, 0xBF}};
    } else if (b0 == 0xF4) {
      tail = {{0x80, 0x8F}, {0x80, 0xBF}, {0x80, 0xBF}};
    } else {
      out += "\xEF\xBF\xBD";
      ++i;
      continue;
    }
    size_t matched = 0;
    while (matched < tail.size() && i + 1 + matched < in.size()) {
      const auto b = static_cast<uint8_t>(in[i + 1 + matched]);
      if (b < tail[matched].low || b > tail[matched].high) break;
      ++matched;
    }
    if (matched == tail.size()) {
      out.append(in.substr(i, 1 + matched));
    } else {
      out += "\xEF\xBF\xBD";
    }
    i += 1 + matched;
  }
  return out;
}

// Code points of valid UTF-8 text, each with its byte offset and length.
struct CodePoint {
  uint32_t value;
  size_t offset;
  size_t length;
};

inline std::vector<CodePoint> code_points(std::string_view text) {
  std::vector<CodePoint> out;
  for (size_t i = 0; i < text.size();) {
    const auto b0 = static_cast<uint8_t>(text[i]);
    const size_t n = b0 < 0x80 ? 1 : b0 < 0xE0 ? 2 : b0 < 0xF0 ? 3 : 4;
    uint32_t value = n == 1 ? b0 : b0 & (0x7Fu >> n);
    for (size_t k = 1; k < n; ++k) value = (value << 6) | (static_cast<uint8_t>(text[i + k]) & 0x3Fu);
    out.push_back({value, i, n});
    i += n;
  }
  return out;
}

// The White_Space property of Unicode's PropList.txt.
inline bool reference_white_space(uint32_t cp) {
  static constexpr uint32_t kList[] = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0x85,   0xA0,   0x1680,
                                       0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008,
                                       0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
  for (const uint32_t w : kList) {
    if (w == cp) return true;
  }
  return false;
}

// Fields of a line of valid UTF-8 text, split at runs of white space.
inline std::vector<std::string_view> reference_fields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t begin = 0;
  bool in_field = false;
  for (const CodePoint& cp : code_points(line)) {
    const bool space = reference_white_space(cp.value);
    if (!space && !in_field) begin = cp.offset;
    if (space && in_field) fields.push_back(line.substr(begin, cp.offset - begin));
    in_field = !space;
  }
  if (in_field) fields.push_back(line.substr(begin));
  return fields;
}

// Lines split at line feeds, a carriage return before the line feed
// dropped; the empty rest after a final line feed is no line.
inline std::vector<std::string_view> reference_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t begin = 0;
  while (begin < text.size()) {
    size_t end = text.find('\n', begin);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(begin, end - begin);
    if (end < text.size() && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    begin = end + 1;
  }
  return lines;
}

// A signed 32-bit decimal: optional sign, then digits only.
inline std::optional<int32_t> reference_int32(std::string_view text) {
  std::string digits;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    if (text[0] == '-') digits = "-";
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  digits.append(text);
  int32_t value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

}  // namespace quillon::fuzz
