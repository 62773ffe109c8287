// The profile descriptor as read_power_config hands it to the reader: any
// valid UTF-8 text. Every error must end in a position inside the text, and
// whatever is accepted must come back unchanged when written out again in
// either of the two shapes.
#include <charconv>
#include <cstdint>
#include <string>

#include "base/utf8.h"
#include "fuzz_check.h"
#include "profile/power_config.h"

namespace quillon::fuzz {
namespace {

// Tests both outcomes of parse_power_config on valid UTF-8 text. A refusal must end in a position
// that lies inside the text; an accepted descriptor is written out as an object and as an array,
// and both must read back to the same values. The string writer here escapes quotes, backslashes
// and bytes below 0x20 and copies the rest, so its output is valid UTF-8 only if the entry is,
// which is checked before the round trip.
std::string json_string(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (const char c : text) {
    // Where char is signed, bytes from 0x80 up would be negative and wrongly count as below 0x20.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string_view boolean(bool flag) { return flag ? "true" : "false"; }

// " at line L column C", L counted from 1 by line feeds, C the bytes read
// on that line.
void check_position(std::string_view text, std::string_view description) {
  // Searched from the end, because the message before the position could contain the same words.
  const size_t at = description.rfind(" at line ");
  check(at != std::string_view::npos, "error without a position", description);
  const char* p = description.data() + at + std::string_view(" at line ").size();
  const char* end = description.data() + description.size();
  size_t line = 0;
  size_t column = 0;
  auto parsed = std::from_chars(p, end, line);
  check(parsed.ec == std::errc{} && std::string_view(parsed.ptr, end).starts_with(" column "),
        "malformed position", description);
  parsed = std::from_chars(parsed.ptr + std::string_view(" column ").size(), end, column);
  check(parsed.ec == std::errc{} && parsed.ptr == end, "malformed column", description);

  size_t begin = 0;
  for (size_t n = 1; n < line; ++n) {
    const size_t newline = text.find('\n', begin);
    check(newline != std::string_view::npos, "error line beyond the text", description);
    begin = newline + 1;
  }
  check(line >= 1, "error line 0", description);
  const size_t newline = text.find('\n', begin);
  const size_t length = (newline == std::string_view::npos ? text.size() : newline) - begin;
  check(column <= length + 1, "error column beyond its line", description);
}

void check_round_trip(const PowerConfig& config) {
  const std::string entry = json_string(config.entry);
  // With strict true, pedestal false and entry "a", the shapes are
  // {"features":{"strict":true,"pedestal":false},"entry":"a"} and [[true,false],"a"]. The array
  // has no names, so its order carries the meaning.
  const std::string as_object =
      std::string("{\"features\":{\"strict\":") + std::string(boolean(config.features.strict)) +
      ",\"pedestal\":" + std::string(boolean(config.features.pedestal)) + "},\"entry\":" + entry + "}";
  const std::string as_array = std::string("[[") + std::string(boolean(config.features.strict)) + "," +
                               std::string(boolean(config.features.pedestal)) + "]," + entry + "]";
  for (const std::string& text : {as_object, as_array}) {
    const auto back = parse_power_config(text);
    // The detail is built even when the check holds, so error() may be called only if back has no
    // value.
    check(back.has_value(), "an accepted descriptor, written out again, is refused",
          text + "\n" + (back ? std::string() : back.error().description));
    check(back->entry == config.entry && back->features.strict == config.features.strict &&
              back->features.pedestal == config.features.pedestal,
          "an accepted descriptor, written out again, reads differently", text);
  }
}

}  // namespace
}  // namespace quillon::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quillon::fuzz;
  const std::string_view text = as_text(data, size);
  if (!quillon::is_valid_utf8(text)) return -1;  // refused before parsing ever starts
  const auto config = quillon::parse_power_config(text);
  if (!config) {
    check_position(text, config.error().description);
    return 0;
  }
  check(quillon::is_valid_utf8(config->entry), "entry is not valid UTF-8", config->entry);
  check_round_trip(*config);
  return 0;
}
