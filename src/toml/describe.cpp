/*
 * Turns parsed values into the short texts that error messages quote. describe_value chooses a
 * wording by type and leaves it to the text helpers, passing date-times through datetime_text
 * first; arrays and tables get a fixed word, and their contents are not read. The document is
 * passed along because a string value holds only a reference into it.
 */
#include "toml/describe.h"

#include "text/messages.h"
#include "text/number_text.h"
#include "text/record_messages.h"

namespace quillon::toml {
namespace {

// Works for numbers below 100 only; from 100 on the first character would no longer be a digit.
void append_two(std::string& out, unsigned number) {
  out += static_cast<char>('0' + number / 10);
  out += static_cast<char>('0' + number % 10);
}

}  // namespace

std::string datetime_text(const Value& value) {
  Datetime when = value.datetime();
  std::string out;
  Type type = value.type();
  if (type != Type::local_time) {
    int64_t year = when.year;
    if (year < 1000) out += year < 10 ? "000" : year < 100 ? "00" : "0";
    text::append_decimal(out, year);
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
    // Fills nine places from the right, so 5000000 becomes `005000000` and its leading zeros
    // survive; trimming then leaves `005`. A nonzero value has a nonzero digit, which ends the
    // trimming.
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
      // The sign is written apart and the division works on the magnitude: -510 gives `-`, 510 /
      // 60 = 8 and 510 % 60 = 30, hence `-08:30`.
      unsigned magnitude = static_cast<unsigned>(offset < 0 ? -offset : offset);
      append_two(out, magnitude / 60);
      out += ':';
      append_two(out, magnitude % 60);
    }
  }
  return out;
}

std::string describe_value(const Document& doc, const Value& value) {
  switch (value.type()) {
    case Type::string:
      return text::describe_string(doc.string(value));
    case Type::integer:
      return text::describe_integer(value.integer());
    case Type::floating:
      return text::describe_float(value.floating());
    case Type::boolean:
      return std::string(text::describe_boolean(value.boolean()));
    case Type::offset_datetime:
    case Type::local_datetime:
    case Type::local_date:
    case Type::local_time:
      return text::describe_datetime(datetime_text(value));
    case Type::array:
      return std::string(text::msg::kSequence);
    case Type::table:
      return std::string(text::msg::kMap);
  }
  return {};
}

}  // namespace quillon::toml
