/*
 * Scans a number by the JSON grammar first and converts the scanned bytes afterwards. read_number
 * walks the cursor over the integral, fraction and exponent parts, recording them in Digits, then
 * tries as_integer for a plain integer and falls back to a double parse of the whole lexeme.
 * Digits tells a value too large from one too small. skip_number walks the same grammar without
 * converting, so 1e999 passes there but fails in read_number.
 */
#include "json/number.h"

#include <charconv>
#include <limits>
#include <system_error>

#include "json/messages.h"
#include "text/number_text.h"
#include "text/record_messages.h"

namespace quillon::json {
namespace {

using text::is_digit;

void skip_digits(Cursor& cursor) {
  while (is_digit(cursor.peek_or_nul())) cursor.eat();
}

// Where the digits of a number were, for the range check.
struct Digits {
  std::string_view integral;
  std::string_view fraction;
  int64_t exponent = 0;

  bool all_zero() const {
    return integral.find_first_not_of('0') == std::string_view::npos &&
           fraction.find_first_not_of('0') == std::string_view::npos;
  }
  // Power of ten just above the leading significant digit; positive means
  // the value is at least 1. Only asked about values that are not zero.
  int64_t magnitude() const {
    // 120 with exponent -2 gives 3 - 0 - 2 = 1, for 1.2; 0.005 with exponent 0 gives 0 - 2 = -2. A
    // zero would find no digit in either part, and npos would enter the sum.
    const size_t lead = integral.find_first_not_of('0');
    if (lead != std::string_view::npos) return static_cast<int64_t>(integral.size() - lead) + exponent;
    return exponent - static_cast<int64_t>(fraction.find_first_not_of('0'));
  }
};

std::string_view consumed_since(const Cursor& cursor, size_t start) {
  return cursor.document().substr(start, cursor.offset() - start);
}

JsonResult<> read_fraction(Cursor& cursor, Digits& digits) {
  cursor.eat();
  const size_t start = cursor.offset();
  skip_digits(cursor);
  digits.fraction = consumed_since(cursor, start);
  if (digits.fraction.empty()) {
    return fail(cursor.peek_error(cursor.at_end() ? Syntax::kEofWhileParsingValue : Syntax::kInvalidNumber));
  }
  return {};
}

// Returns false when the exponent does not fit 32 bits and the value is
// therefore zero.
JsonResult<bool> read_exponent(Cursor& cursor, Digits& digits) {
  cursor.eat();
  bool negative = false;
  if (cursor.peek_or_nul() == '+') {
    cursor.eat();
  } else if (cursor.peek_or_nul() == '-') {
    cursor.eat();
    negative = true;
  }
  auto first = cursor.next();
  if (!first) return fail(cursor.error(Syntax::kEofWhileParsingValue));
  if (!is_digit(*first)) return fail(cursor.error(Syntax::kInvalidNumber));
  int32_t exponent = *first - '0';
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  while (is_digit(cursor.peek_or_nul())) {
    const int32_t digit = *cursor.next() - '0';
    // Tested before multiplying, since signed overflow is undefined. 214748364 followed by 7 still
    // fits; followed by 8 it does not.
    if (exponent > (kMax - digit) / 10) {
      // Giving up on the exponent at the digit that overflows it.
      if (!digits.all_zero() && !negative) return fail(cursor.error(Syntax::kNumberOutOfRange));
      // Zero digits stay zero under any exponent, and a huge negative exponent takes the value to
      // zero. The remaining digits are consumed so that the cursor ends after the number.
      skip_digits(cursor);
      return false;
    }
    exponent = exponent * 10 + digit;
  }
  digits.exponent = negative ? -int64_t{exponent} : int64_t{exponent};
  return true;
}

std::optional<Number> as_integer(std::string_view magnitude_digits, bool negative) {
  uint64_t magnitude = 0;
  const char* end = magnitude_digits.data() + magnitude_digits.size();
  if (std::from_chars(magnitude_digits.data(), end, magnitude).ec != std::errc{}) return std::nullopt;
  if (!negative) return Number{magnitude};
  constexpr uint64_t kMinMagnitude = uint64_t{1} << 63;
  // Zero is refused so that "-0" goes on to the double parse and keeps its sign; 2^63 is the
  // largest magnitude a negative int64_t can hold.
  if (magnitude == 0 || magnitude > kMinMagnitude) return std::nullopt;
  // Negates in unsigned arithmetic, where 2^63 maps to itself and casts to the int64_t minimum
  // without signed overflow.
  return Number{static_cast<int64_t>(~magnitude + 1)};
}

}  // namespace

JsonResult<Number> read_number(Cursor& cursor, bool negative) {
  // Steps back over the minus sign the caller consumed, so that the lexeme includes it for the
  // double parse.
  const size_t start = cursor.offset() - (negative ? 1 : 0);
  const size_t integral_start = cursor.offset();
  auto first = cursor.next();
  if (!first) return fail(cursor.error(Syntax::kEofWhileParsingValue));
  if (*first == '0') {
    if (is_digit(cursor.peek_or_nul())) return fail(cursor.peek_error(Syntax::kInvalidNumber));
  } else if (is_digit(*first)) {
    skip_digits(cursor);
  } else {
    return fail(cursor.error(Syntax::kInvalidNumber));
  }
  Digits digits;
  digits.integral = consumed_since(cursor, integral_start);
  bool integral = true;
  if (cursor.peek_or_nul() == '.') {
    integral = false;
    if (auto fraction = read_fraction(cursor, digits); !fraction) return fail(fraction.error());
  }
  if (cursor.peek_or_nul() == 'e' || cursor.peek_or_nul() == 'E') {
    integral = false;
    auto exponent = read_exponent(cursor, digits);
    if (!exponent) return fail(exponent.error());
    if (!*exponent) return Number{negative ? -0.0 : 0.0};
  }
  if (integral) {
    if (auto number = as_integer(digits.integral, negative)) return *number;
  }
  const std::string_view lexeme = consumed_since(cursor, start);
  double value = 0;
  auto [end, ec] = std::from_chars(lexeme.data(), lexeme.data() + lexeme.size(), value);
  (void)end;
  // from_chars reports overflow and underflow alike and leaves value untouched. 1e400 has
  // magnitude 401 and fails; 1e-400 has magnitude -399 and becomes zero, with its sign kept.
  if (ec == std::errc::result_out_of_range) {
    if (digits.magnitude() > 0) return fail(cursor.error(Syntax::kNumberOutOfRange));
    value = negative ? -0.0 : 0.0;
  }
  return Number{value};
}

JsonResult<> skip_number(Cursor& cursor) {
  if (cursor.peek_or_nul() == '-') cursor.eat();
  // The end of the document reads as NUL here, so a lone minus sign is an invalid number, not an
  // end of file as in read_number.
  const unsigned char first = cursor.next().value_or('\0');
  if (first == '0') {
    if (is_digit(cursor.peek_or_nul())) return fail(cursor.peek_error(Syntax::kInvalidNumber));
  } else if (is_digit(first)) {
    skip_digits(cursor);
  } else {
    return fail(cursor.error(Syntax::kInvalidNumber));
  }
  if (cursor.peek_or_nul() == '.') {
    cursor.eat();
    if (!is_digit(cursor.peek_or_nul())) return fail(cursor.peek_error(Syntax::kInvalidNumber));
    skip_digits(cursor);
  }
  if (cursor.peek_or_nul() == 'e' || cursor.peek_or_nul() == 'E') {
    cursor.eat();
    if (cursor.peek_or_nul() == '+' || cursor.peek_or_nul() == '-') cursor.eat();
    if (!is_digit(cursor.next().value_or('\0'))) return fail(cursor.error(Syntax::kInvalidNumber));
    skip_digits(cursor);
  }
  return {};
}

std::string describe_number(const Number& number) {
  if (const auto* value = std::get_if<double>(&number)) return text::describe_float(*value);
  if (const auto* value = std::get_if<uint64_t>(&number)) return text::describe_integer(*value);
  return text::describe_integer(std::get<int64_t>(number));
}

}  // namespace quillon::json
