#include "toml/describe.h"

#include <charconv>
#include <cmath>

namespace quillon::toml {
namespace {

void append_number(std::string& out, int64_t number) {
  char buffer[24];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, number);
  (void)ec;
  out.append(buffer, end);
}

void append_two(std::string& out, unsigned number) {
  out += static_cast<char>('0' + number / 10);
  out += static_cast<char>('0' + number % 10);
}

// Quoted, with quotes, backslashes and control characters escaped, so that
// the message stays on one line.
void append_quoted(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '"':
        out += "\\\"";
        continue;
      case '\\':
        out += "\\\\";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '\t':
        out += "\\t";
        continue;
      case '\0':
        out += "\\0";
        continue;
      default:
        break;
    }
    unsigned code = c;
    bool c1_control = c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0;
    if (c1_control) code = static_cast<unsigned char>(text[++i]);
    if (code < 0x20 || code == 0x7f || c1_control) {
      out += "\\u{";
      if (code >= 0x10) out += kHex[code >> 4];
      out += kHex[code & 0xF];
      out += '}';
      continue;
    }
    out += static_cast<char>(c);
  }
  out += '"';
}

void append_float(std::string& out, double number) {
  if (std::isnan(number)) {
    out += "NaN";
    return;
  }
  if (std::isinf(number)) {
    out += number < 0 ? "-inf" : "inf";
    return;
  }
  // The shortest digits that read back as the same double, written out
  // without an exponent.
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::scientific);
  (void)ec;
  std::string_view scientific(buffer, static_cast<size_t>(end - buffer));
  size_t e = scientific.find('e');
  int exponent = 0;
  std::from_chars(scientific.data() + e + (scientific[e + 1] == '+' ? 2 : 1),
                  scientific.data() + scientific.size(), exponent);
  std::string digits;
  bool negative = scientific[0] == '-';
  for (char c : scientific.substr(negative ? 1 : 0, e - (negative ? 1 : 0))) {
    if (c != '.') digits += c;
  }
  std::string text = negative ? "-" : "";
  auto point = static_cast<int64_t>(exponent) + 1;  // digits before the decimal point
  if (point <= 0) {
    text += "0.";
    text.append(static_cast<size_t>(-point), '0');
    text += digits;
  } else if (static_cast<size_t>(point) >= digits.size()) {
    text += digits;
    text.append(static_cast<size_t>(point) - digits.size(), '0');
  } else {
    text += digits.substr(0, static_cast<size_t>(point));
    text += '.';
    text += digits.substr(static_cast<size_t>(point));
  }
  out += text;
  // Keep it recognisable as a float.
  if (text.find('.') == std::string::npos) out += ".0";
}

}  // namespace

std::string datetime_text(const Value& value) {
  Datetime when = value.datetime();
  std::string out;
  Type type = value.type();
  if (type != Type::local_time) {
    int64_t year = when.year;
    if (year < 1000) out += year < 10 ? "000" : year < 100 ? "00" : "0";
    append_number(out, year);
    out += '-';
    append_two(out, when.month);
    out += '-';
    append_two(out, when.day);
    if (type == Type::local_date) return out;
    out += 'T';
  }
  append_two(out, when.hour);
  out += ':';
  append_two(out, when.minute);
  out += ':';
  append_two(out, when.second);
  if (when.nanosecond != 0) {
    char digits[10];
    uint32_t rest = when.nanosecond;
    for (int i = 8; i >= 0; --i, rest /= 10) digits[i] = static_cast<char>('0' + rest % 10);
    size_t length = 9;
    while (digits[length - 1] == '0') --length;
    out += '.';
    out.append(digits, length);
  }
  if (type == Type::offset_datetime) {
    int offset = when.offset_minutes;
    if (offset == 0) {
      out += 'Z';
    } else {
      out += offset < 0 ? '-' : '+';
      unsigned magnitude = static_cast<unsigned>(offset < 0 ? -offset : offset);
      append_two(out, magnitude / 60);
      out += ':';
      append_two(out, magnitude % 60);
    }
  }
  return out;
}

std::string describe_value(const Document& doc, const Value& value) {
  std::string out;
  switch (value.type()) {
    case Type::string:
      out = "string ";
      append_quoted(out, doc.string(value));
      return out;
    case Type::integer:
      out = "integer `";
      append_number(out, value.integer());
      break;
    case Type::floating:
      out = "floating point `";
      append_float(out, value.floating());
      break;
    case Type::boolean:
      out = "boolean `";
      out += value.boolean() ? "true" : "false";
      break;
    case Type::offset_datetime:
    case Type::local_datetime:
    case Type::local_date:
    case Type::local_time:
      out = "datetime `";
      out += datetime_text(value);
      break;
    case Type::array:
      return "sequence";
    case Type::table:
      return "map";
  }
  out += '`';
  return out;
}

}  // namespace quillon::toml
