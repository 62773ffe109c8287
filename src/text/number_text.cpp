#include "text/number_text.h"

#include <cmath>

#include "text/messages.h"

namespace quillon::text {

void append_hex(std::string& out, uint32_t value) {
  std::array<char, 8> digits{};
  auto [end, ec] = std::to_chars(digits.data(), digits.data() + digits.size(), value, 16);
  (void)ec;
  out.append(digits.data(), end);
}

std::string format_float(double value) {
  if (std::isnan(value)) return std::string(msg::kNaN);
  if (std::isinf(value)) return std::string(value < 0 ? msg::kNegativeInfinity : msg::kInfinity);
  // Shortest round-trip digits come from the scientific form; the layout is
  // redone by hand because the fixed form prints a large double's exact
  // binary expansion instead of its shortest digits.
  std::array<char, 64> buffer{};
  auto [end, ec] =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific);
  (void)ec;
  std::string_view scientific(buffer.data(), static_cast<size_t>(end - buffer.data()));
  std::string out;
  if (scientific.front() == '-') {
    out += '-';
    scientific.remove_prefix(1);
  }
  const size_t e = scientific.find('e');
  int exponent = 0;
  const std::string_view exponent_text = scientific.substr(e + 1);
  const size_t skip_plus = exponent_text.front() == '+' ? 1 : 0;
  std::from_chars(exponent_text.data() + skip_plus, exponent_text.data() + exponent_text.size(), exponent);
  std::string digits;
  for (char c : scientific.substr(0, e)) {
    if (c != '.') digits += c;
  }
  const int point = exponent + 1;  // digits before the decimal point
  const auto count = static_cast<int>(digits.size());
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<size_t>(-point), '0');
    out += digits;
  } else if (point >= count) {
    out += digits;
    out.append(static_cast<size_t>(point - count), '0');
    out += ".0";
  } else {
    out.append(digits, 0, static_cast<size_t>(point));
    out += '.';
    out.append(digits, static_cast<size_t>(point));
  }
  return out;
}

}  // namespace quillon::text
