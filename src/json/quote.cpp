#include "json/quote.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>

namespace quillon::json {
namespace {

struct Range {
  uint32_t first;
  uint32_t last;
};

// Characters that print nothing visible on their own, or attach to the
// character before them, so a message would hide or garble them.
constexpr std::array<Range, 24> kEscapedRanges = {{
    {0x007F, 0x009F},     // DEL and the C1 controls
    {0x00AD, 0x00AD},     // soft hyphen
    {0x0300, 0x036F},     // combining diacritical marks
    {0x0483, 0x0489},     // combining Cyrillic
    {0x0591, 0x05BD},     // Hebrew points
    {0x061C, 0x061C},     // Arabic letter mark
    {0x064B, 0x065F},     // Arabic marks
    {0x180E, 0x180E},     // Mongolian vowel separator
    {0x1AB0, 0x1AFF},     // combining marks extended
    {0x1DC0, 0x1DFF},     // combining marks supplement
    {0x200B, 0x200F},     // zero-width characters and direction marks
    {0x2028, 0x202E},     // line and paragraph separators, embeddings
    {0x2060, 0x206F},     // word joiner, invisible operators, isolates
    {0x20D0, 0x20FF},     // combining marks for symbols
    {0xD800, 0xDFFF},     // (never in valid UTF-8)
    {0xFE00, 0xFE0F},     // variation selectors
    {0xFE20, 0xFE2F},     // combining half marks
    {0xFEFF, 0xFEFF},     // byte-order mark
    {0xFFF0, 0xFFFB},     // specials and interlinear annotation
    {0x1D173, 0x1D17A},   // musical formatting
    {0xE0000, 0xE007F},   // tags
    {0xE0100, 0xE01EF},   // variation selectors supplement
    {0xF0000, 0x10FFFF},  // supplementary private use
    {0xFFFE, 0xFFFF},     // non-characters
}};

bool needs_code_escape(uint32_t cp) {
  if (cp < 0x20) return true;
  for (const Range& range : kEscapedRanges) {
    if (cp >= range.first && cp <= range.last) return true;
  }
  return false;
}

size_t sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return 4;
}

uint32_t decode(std::string_view sequence) {
  const auto lead = static_cast<unsigned char>(sequence[0]);
  if (sequence.size() == 1) return lead;
  uint32_t cp = lead & (0xFFu >> (sequence.size() + 1));
  for (size_t i = 1; i < sequence.size(); ++i)
    cp = (cp << 6) | (static_cast<unsigned char>(sequence[i]) & 0x3Fu);
  return cp;
}

void append_code_escape(std::string& out, uint32_t cp) {
  std::array<char, 8> hex{};
  auto [end, ec] = std::to_chars(hex.data(), hex.data() + hex.size(), cp, 16);
  (void)ec;
  out += "\\u{";
  out.append(hex.data(), end);
  out += '}';
}

}  // namespace

std::string quote_for_message(std::string_view text) {
  std::string out = "\"";
  size_t i = 0;
  while (i < text.size()) {
    const size_t length = std::min(sequence_length(static_cast<unsigned char>(text[i])), text.size() - i);
    const std::string_view sequence = text.substr(i, length);
    i += length;
    const uint32_t cp = decode(sequence);
    switch (cp) {
      case '"':
        out += "\\\"";
        continue;
      case '\\':
        out += "\\\\";
        continue;
      case '\t':
        out += "\\t";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\0':
        out += "\\0";
        continue;
      default:
        break;
    }
    if (needs_code_escape(cp)) {
      append_code_escape(out, cp);
    } else {
      out += sequence;
    }
  }
  out += '"';
  return out;
}

}  // namespace quillon::json
