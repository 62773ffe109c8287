// Offset and local date-times, dates and times (RFC 3339 with TOML's
// liberties: a space for the `T`, seconds required, any fraction length).
#include "toml/chars.h"
#include "toml/messages.h"
#include "toml/parser_impl.h"

namespace quillon::toml {
namespace {

// Month must be 1 to 12, since it indexes kDays; parse_datetime rejects other months before
// calling. February has 29 days in 2024 and 2000 but 28 in 1900, which divides by 100 and not by
// 400.
int days_in_month(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

// Reads exactly count digits and leaves at just past them; on failure at stays on the character
// that was no digit, where the error points. With at most 4 digits the value cannot exceed 9999,
// so it cannot overflow.
bool Parser::read_field(size_t& at, int count, int& value) {
  value = 0;
  for (int i = 0; i < count; ++i, ++at) {
    if (!is_digit(char_at(at))) return fail_syntax(at, msg::label::kDatetime, msg::expect::kDigit);
    value = value * 10 + (text_[at] - '0');
  }
  return true;
}

bool Parser::expect_char(size_t& at, char c, std::string_view expected) {
  if (char_at(at) != c) return fail_syntax(at, msg::label::kDatetime, expected);
  ++at;
  return true;
}

bool Parser::parse_time(size_t& at, Datetime& when) {
  int hour = 0;
  int minute = 0;
  int second = 0;
  size_t hour_at = at;
  if (!read_field(at, 2, hour) || !expect_char(at, ':', msg::expect::kTimeSeparator)) return false;
  size_t minute_at = at;
  if (!read_field(at, 2, minute) || !expect_char(at, ':', msg::expect::kTimeSeparator)) return false;
  size_t second_at = at;
  if (!read_field(at, 2, second)) return false;
  // Ranges are checked only after the three fields have been read, so a malformed time is reported
  // before an impossible one. The saved starts let the error point at the field: in `12:75:00` it
  // falls on the `7`.
  if (hour > 23) return fail_syntax(hour_at, msg::label::kDatetime, msg::expect::kHour);
  if (minute > 59) return fail_syntax(minute_at, msg::label::kDatetime, msg::expect::kMinute);
  // 60 is a leap second.
  if (second > 60) return fail_syntax(second_at, msg::label::kDatetime, msg::expect::kSecond);
  when.hour = static_cast<uint8_t>(hour);
  when.minute = static_cast<uint8_t>(minute);
  when.second = static_cast<uint8_t>(second);
  if (char_at(at) == '.') {
    ++at;
    if (!is_digit(char_at(at))) return fail_syntax(at, msg::label::kDatetime, msg::expect::kDigit);
    // Nanoseconds; further digits are below what is kept and are dropped.
    uint32_t fraction = 0;
    int digits = 0;
    // `.5` gives fraction 5 with one digit, and the loop below multiplies by ten eight times to
    // reach 500000000. Digits past the ninth are still stepped over, but leaving them out of the
    // sum keeps it below 10^9, which fits 32 bits.
    for (; is_digit(char_at(at)); ++at) {
      if (digits < 9) {
        fraction = fraction * 10 + static_cast<uint32_t>(text_[at] - '0');
        ++digits;
      }
    }
    for (; digits < 9; ++digits) fraction *= 10;
    when.nanosecond = fraction;
  }
  return true;
}

bool Parser::parse_datetime(Value& out) {
  size_t begin = pos_;
  size_t at = pos_;
  Datetime when;
  Type type = Type::local_time;
  // A colon in the third place means a bare time such as `07:32:00`; a date has a year digit
  // there.
  if (char_at(at + 2) == ':') {
    if (!parse_time(at, when)) return false;
  } else {
    int year = 0;
    int month = 0;
    int day = 0;
    if (!read_field(at, 4, year) || !expect_char(at, '-', msg::expect::kDateSeparator)) return false;
    size_t month_at = at;
    if (!read_field(at, 2, month) || !expect_char(at, '-', msg::expect::kDateSeparator)) return false;
    size_t day_at = at;
    if (!read_field(at, 2, day)) return false;
    if (month < 1 || month > 12) return fail_syntax(month_at, msg::label::kDatetime, msg::expect::kMonth);
    if (day < 1 || day > days_in_month(year, month)) {
      return fail_syntax(day_at, msg::label::kDatetime, msg::expect::kDay);
    }
    when.year = static_cast<uint16_t>(year);
    when.month = static_cast<uint8_t>(month);
    when.day = static_cast<uint8_t>(day);
    type = Type::local_date;
    char next = char_at(at);
    // A space starts the time only when a time follows; otherwise it ends
    // the date.
    bool time_follows =
        next == 'T' || next == 't' ||
        (next == ' ' && is_digit(char_at(at + 1)) && is_digit(char_at(at + 2)) && char_at(at + 3) == ':');
    if (time_follows) {
      ++at;
      if (!parse_time(at, when)) return false;
      type = Type::local_datetime;
      // Without a zone the type stays local_datetime. A zone is looked for only here, after a date
      // and a time, since a bare date or a bare time has no offset form.
      char zone = char_at(at);
      if (zone == 'Z' || zone == 'z') {
        ++at;
        type = Type::offset_datetime;
      } else if (zone == '+' || zone == '-') {
        ++at;
        int hours = 0;
        int minutes = 0;
        size_t hours_at = at;
        if (!read_field(at, 2, hours) || !expect_char(at, ':', msg::expect::kTimeSeparator)) return false;
        size_t minutes_at = at;
        if (!read_field(at, 2, minutes)) return false;
        if (hours > 23) return fail_syntax(hours_at, msg::label::kDatetime, msg::expect::kHour);
        if (minutes > 59) return fail_syntax(minutes_at, msg::label::kDatetime, msg::expect::kMinute);
        // `-08:30` gives 8 * 60 + 30 = 510, stored as -510. With hours up to 23 and minutes up to
        // 59 the magnitude is at most 1439, which fits int16_t.
        int offset = hours * 60 + minutes;
        when.offset_minutes = static_cast<int16_t>(zone == '-' ? -offset : offset);
        type = Type::offset_datetime;
      }
    }
  }
  // Until here only at has moved. pos_ must catch up before at_value_end, which takes no position
  // of its own.
  pos_ = at;
  if (!at_value_end()) return fail_syntax(pos_, msg::label::kDatetime, msg::expect::kValueEnd);
  out = Value::make_datetime(type, when, Span{static_cast<uint32_t>(begin), static_cast<uint32_t>(pos_)});
  return true;
}

}  // namespace quillon::toml
