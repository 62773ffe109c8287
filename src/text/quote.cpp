#include "text/quote.h"

#include <array>
#include <cstdint>

#include "base/utf8.h"
#include "text/number_text.h"

namespace quillon::text {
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

void append_code_escape(std::string& out, uint32_t cp) {
  out += "\\u{";
  append_hex(out, cp);
  out += '}';
}

}  // namespace

std::string quote_for_message(std::string_view text) {
  std::string out = "\"";
  size_t i = 0;
  while (i < text.size()) {
    size_t length = 0;
    const uint32_t cp = decode_utf8_at(text, i, length);
    const std::string_view sequence = text.substr(i, length);
    i += length;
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

}  // namespace quillon::text
