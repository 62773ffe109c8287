#include "base/utf8.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace quillon {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the well-formed sequence at the start of bytes, or 0 when it is
// ill-formed; in that case `valid_prefix` is the length of its maximal
// subpart (at least 1), which one U+FFFD replaces.
size_t sequence_length(std::string_view bytes, size_t& valid_prefix) {
  const auto b0 = static_cast<uint8_t>(bytes[0]);
  valid_prefix = 1;
  if (b0 < 0x80) return 1;
  size_t length = 0;
  uint8_t low = 0x80;
  uint8_t high = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    if (b0 == 0xE0) low = 0xA0;
    if (b0 == 0xED) high = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    if (b0 == 0xF0) low = 0x90;
    if (b0 == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  for (size_t i = 1; i < length; ++i) {
    if (i >= bytes.size()) return 0;
    const auto b = static_cast<uint8_t>(bytes[i]);
    if (b < low || b > high) return 0;
    low = 0x80;
    high = 0xBF;
    valid_prefix = i + 1;
  }
  return length;
}

// The end of the run of ASCII bytes that starts at bytes[pos]. Tool output
// and configuration files are nearly all ASCII, so the run is skipped a
// word at a time, four words to a step while it lasts.
size_t skip_ascii(std::string_view bytes, size_t pos) {
  constexpr uint64_t kHighBits = 0x8080'8080'8080'8080u;
  const char* data = bytes.data();
  const size_t size = bytes.size();
  for (; size - pos >= 4 * sizeof(uint64_t); pos += 4 * sizeof(uint64_t)) {
    std::array<uint64_t, 4> words{};
    std::memcpy(words.data(), data + pos, sizeof words);
    if (((words[0] | words[1] | words[2] | words[3]) & kHighBits) != 0) break;
  }
  for (; size - pos >= sizeof(uint64_t); pos += sizeof(uint64_t)) {
    uint64_t word = 0;
    std::memcpy(&word, data + pos, sizeof word);
    if ((word & kHighBits) != 0) break;
  }
  while (pos < size && static_cast<uint8_t>(data[pos]) < 0x80) ++pos;
  return pos;
}

// Where the first ill-formed sequence at or after bytes[pos] starts, or
// the size of bytes when there is none.
size_t valid_up_to(std::string_view bytes, size_t pos) {
  for (;;) {
    pos = skip_ascii(bytes, pos);
    // A non-ASCII character is often followed by more of them (a name in
    // another script): those are taken here, without another word test.
    while (pos < bytes.size() && static_cast<uint8_t>(bytes[pos]) >= 0x80) {
      size_t prefix = 0;
      const size_t n = sequence_length(bytes.substr(pos), prefix);
      if (n == 0) return pos;
      pos += n;
    }
    if (pos == bytes.size()) return pos;
  }
}

uint32_t decode_at(std::string_view text, size_t pos, size_t& length) {
  const auto b0 = static_cast<uint8_t>(text[pos]);
  if (b0 < 0x80) {
    length = 1;
    return b0;
  }
  size_t prefix = 0;
  length = sequence_length(text.substr(pos), prefix);
  if (length == 0) {
    length = 1;
    return 0xFFFD;
  }
  uint32_t cp = b0 & (0xFFu >> (length + 1));
  for (size_t i = 1; i < length; ++i) cp = (cp << 6) | (static_cast<uint8_t>(text[pos + i]) & 0x3Fu);
  return cp;
}

bool is_white_space(uint32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
         cp == 0x3000;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) { return valid_up_to(bytes, 0) == bytes.size(); }

size_t utf8_sequence_length(std::string_view text, size_t pos) {
  size_t prefix = 0;
  return sequence_length(text.substr(pos), prefix);
}

uint32_t decode_utf8_at(std::string_view text, size_t pos, size_t& length) {
  return decode_at(text, pos, length);
}

void append_utf8(std::string& out, uint32_t code_point) {
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code_point >> 18));
    out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

void decode_utf8_lossy_into(std::string_view bytes, std::string& out) {
  out.clear();
  out.reserve(bytes.size() + 16);
  size_t i = 0;
  for (;;) {
    const size_t bad = valid_up_to(bytes, i);
    out.append(bytes.substr(i, bad - i));
    if (bad == bytes.size()) return;
    size_t prefix = 0;
    (void)sequence_length(bytes.substr(bad), prefix);
    out += kReplacement;
    i = bad + prefix;
  }
}

std::string decode_utf8_lossy(std::string_view bytes) {
  std::string out;
  decode_utf8_lossy_into(bytes, out);
  return out;
}

size_t white_space_length_at(std::string_view text, size_t pos) {
  size_t length = 0;
  return is_white_space(decode_at(text, pos, length)) ? length : 0;
}

std::string_view trim_white_space(std::string_view text) {
  while (!text.empty()) {
    const size_t n = white_space_length_at(text, 0);
    if (n == 0) break;
    text.remove_prefix(n);
  }
  while (!text.empty()) {
    size_t start = text.size() - 1;
    while (start > 0 && text.size() - start < 4 && (static_cast<uint8_t>(text[start]) & 0xC0) == 0x80)
      --start;
    size_t length = 0;
    const uint32_t cp = decode_at(text, start, length);
    if (start + length != text.size() || !is_white_space(cp)) break;
    text.remove_suffix(length);
  }
  return text;
}

}  // namespace quillon
