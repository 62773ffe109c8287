// Integers in four bases and floats. Digits are checked here, then the
// conversion is left to std::from_chars, which ignores the locale.
#include <charconv>
#include <cmath>
#include <limits>

#include "toml/chars.h"
#include "toml/messages.h"
#include "toml/parser_impl.h"

namespace quillon::toml {
namespace {

// Bases other than 16 and 8 are taken as binary, so 10 must not be passed.
bool is_radix_digit(char c, int base) {
  if (base == 16) return is_hex_digit(c);
  if (base == 8) return c >= '0' && c <= '7';
  return c == '0' || c == '1';
}

// A rough set for telling how far a token reaches, not for validating it; `-` and `_` come in with
// the bare key characters.
bool is_number_char(char c) { return is_bare_key_char(c) || c == '.' || c == '+'; }

}  // namespace

// Looks ahead without moving pos_. Four digits and a dash, as in `1979-`, or two digits and a
// colon, as in `07:`, mean a date or time; neither can begin a valid number, so nothing is lost by
// deciding early.
bool Parser::parse_number_or_datetime(Value& out) {
  auto digits = [&](size_t count) {
    for (size_t i = 0; i < count; ++i) {
      if (!is_digit(peek(i))) return false;
    }
    return true;
  };
  if ((digits(4) && peek(4) == '-') || (digits(2) && peek(2) == ':')) return parse_datetime(out);
  return parse_number(out);
}

// One or more digits, a single underscore allowed between two of them.
bool Parser::scan_digits(size_t& at, std::string_view label) {
  // Digits are appended to number_text_ without underscores, as from_chars would stop at one:
  // `1_000` adds `1000`. Since an underscore must be followed by a digit, `1__0` and `1_` both
  // fail. The buffer is not cleared here, because parse_number gathers integer part, fraction and
  // exponent in it over several calls.
  if (!is_digit(char_at(at))) return fail_syntax(at, label, msg::expect::kDigit);
  while (true) {
    number_text_ += text_[at++];
    if (is_digit(char_at(at))) continue;
    if (char_at(at) != '_') return true;
    if (!is_digit(char_at(++at))) return fail_syntax(at, label, msg::expect::kDigit);
  }
}

bool Parser::parse_number(Value& out) {
  size_t begin = pos_;
  size_t at = pos_;
  char sign = char_at(at);
  if (sign == '+' || sign == '-') ++at;
  char first = char_at(at);
  // pos_ has not moved, so the other reader starts again at the sign.
  if (first == 'i' || first == 'n') return parse_special_float(out);
  if (!is_digit(first)) {
    if (at == begin) return fail_syntax(at, msg::label::kValue, msg::expect::kValue);
    return fail_syntax(at, msg::label::kInteger, msg::expect::kDigit);
  }
  char prefix = char_at(at + 1);
  if (first == '0' && (prefix == 'x' || prefix == 'o' || prefix == 'b')) {
    if (at != begin) return fail_syntax(begin, msg::label::kInteger, msg::expect::kUnsigned);
    return parse_radix_integer(out, prefix == 'x' ? 16 : prefix == 'o' ? 8 : 2);
  }

  // Name the error after what the token looks like as a whole.
  bool looks_float = false;
  // This only picks the label for errors: in `1_.5` the integer part is at fault, yet the message
  // speaks of a float. The conversion goes by is_float, set as the parts are really read.
  for (size_t i = at; i < text_.size() && is_number_char(text_[i]); ++i) {
    if (text_[i] == '.' || text_[i] == 'e' || text_[i] == 'E') looks_float = true;
  }
  std::string_view label = looks_float ? msg::label::kFloat : msg::label::kInteger;

  number_text_.clear();
  // The minus goes in before conversion, so that -9223372036854775808 fits although its magnitude
  // does not. A plus is left out because from_chars does not accept one in front.
  if (sign == '-') number_text_ += '-';
  size_t int_begin = at;
  if (!scan_digits(at, label)) return false;
  // `012` scans three digits and fails; `0` and `0.5` pass, as the scan covers a single zero
  // there.
  if (text_[int_begin] == '0' && at - int_begin > 1) {
    return fail_syntax(int_begin, msg::label::kLeadingDigit, msg::expect::kNonzeroDigit);
  }
  bool is_float = false;
  if (char_at(at) == '.') {
    is_float = true;
    number_text_ += '.';
    // At least one digit must follow the dot, so `1.` and `1.e5` fail here.
    if (!scan_digits(++at, msg::label::kFloat)) return false;
  }
  if (char_at(at) == 'e' || char_at(at) == 'E') {
    is_float = true;
    number_text_ += 'e';
    ++at;
    if (char_at(at) == '+' || char_at(at) == '-') number_text_ += text_[at++];
    if (!scan_digits(at, msg::label::kFloat)) return false;
  }
  pos_ = at;
  if (!at_value_end()) return fail_syntax(pos_, label, msg::expect::kValueEnd);

  Span span{static_cast<uint32_t>(begin), static_cast<uint32_t>(pos_)};
  const char* first_char = number_text_.data();
  const char* last_char = first_char + number_text_.size();
  if (!is_float) {
    int64_t number = 0;
    auto [end, ec] = std::from_chars(first_char, last_char, number);
    if (ec != std::errc{} || end != last_char) {
      return fail(ErrorKind::out_of_range, std::string(msg::kOutOfRange), span);
    }
    out = Value::make_integer(number, span);
    return true;
  }
  double number = 0;
  auto [end, ec] = std::from_chars(first_char, last_char, number, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // Too small to represent is zero; too big is an error.
    bool tiny = number_text_.find("e-") != std::string::npos;
    if (!tiny) return fail(ErrorKind::out_of_range, std::string(msg::kOutOfRange), span);
    // Keeps the sign: `-1e-400` becomes -0.0.
    number = sign == '-' ? -0.0 : 0.0;
  } else if (ec != std::errc{} || end != last_char) {
    return fail(ErrorKind::out_of_range, std::string(msg::kOutOfRange), span);
  }
  out = Value::make_float(number, span);
  return true;
}

bool Parser::parse_special_float(Value& out) {
  size_t begin = pos_;
  size_t at = pos_;
  bool negative = char_at(at) == '-';
  if (char_at(at) == '+' || negative) ++at;
  // The caller has seen `i` or `n` here, so at lies within the text and substr cannot throw.
  std::string_view word = text_.substr(at, 3);
  double number = 0;
  if (word == "inf") {
    number = std::numeric_limits<double>::infinity();
  } else if (word == "nan") {
    number = std::numeric_limits<double>::quiet_NaN();
  } else {
    return fail_syntax(begin, msg::label::kValue, msg::expect::kValue);
  }
  pos_ = at + 3;
  if (!at_value_end()) return fail_syntax(pos_, msg::label::kFloat, msg::expect::kValueEnd);
  out = Value::make_float(negative ? -number : number,
                          Span{static_cast<uint32_t>(begin), static_cast<uint32_t>(pos_)});
  return true;
}

bool Parser::parse_radix_integer(Value& out, int base) {
  std::string_view label = base == 16  ? msg::label::kHexInteger
                           : base == 8 ? msg::label::kOctalInteger
                                       : msg::label::kBinaryInteger;
  std::string_view expected = base == 16  ? msg::expect::kHexDigit
                              : base == 8 ? msg::expect::kOctalDigit
                                          : msg::expect::kBinaryDigit;
  size_t begin = pos_;
  // Steps over the prefix, which from_chars does not understand: for base 16 it would read the `0`
  // and stop at the `x`.
  size_t at = pos_ + 2;
  number_text_.clear();
  if (!is_radix_digit(char_at(at), base)) return fail_syntax(at, label, expected);
  while (true) {
    number_text_ += text_[at++];
    if (is_radix_digit(char_at(at), base)) continue;
    if (char_at(at) != '_') break;
    if (!is_radix_digit(char_at(++at), base)) return fail_syntax(at, label, expected);
  }
  pos_ = at;
  // In `0o78` the loop stops at the `8`, which ends no value, so the message asks for an octal
  // digit.
  if (!at_value_end()) return fail_syntax(pos_, label, expected);
  Span span{static_cast<uint32_t>(begin), static_cast<uint32_t>(pos_)};
  int64_t number = 0;
  const char* last_char = number_text_.data() + number_text_.size();
  auto [end, ec] = std::from_chars(number_text_.data(), last_char, number, base);
  // The result is signed, so `0x7FFFFFFFFFFFFFFF` is the largest accepted and `0x8000000000000000`
  // is out of range.
  if (ec != std::errc{} || end != last_char) {
    return fail(ErrorKind::out_of_range, std::string(msg::kOutOfRange), span);
  }
  out = Value::make_integer(number, span);
  return true;
}

}  // namespace quillon::toml
