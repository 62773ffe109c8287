// Numbers as text and text as numbers, locale-free.
#pragma once

#include <array>
#include <charconv>
#include <concepts>
#include <cstdint>
#include <string>

namespace quillon::text {

template <std::integral T>
void append_decimal(std::string& out, T value) {
  std::array<char, 24> digits{};  // a 64-bit value and its sign
  auto [end, ec] = std::to_chars(digits.data(), digits.data() + digits.size(), value);
  (void)ec;
  out.append(digits.data(), end);
}

template <std::integral T>
std::string decimal(T value) {
  std::string out;
  append_decimal(out, value);
  return out;
}

// Lower-case digits, no prefix.
void append_hex(std::string& out, uint32_t value);

// Both take a char or an unsigned char; anything outside ASCII is no digit.
constexpr bool is_digit(int c) { return c >= '0' && c <= '9'; }

// 0 to 15 for a hexadecimal digit of either case, -1 for anything else.
constexpr int hex_value(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr bool is_hex_digit(int c) { return hex_value(c) >= 0; }

// Shortest digits that read back as the same double, laid out without an
// exponent and always with a decimal point ("100.0", "0.0000001", "-0.0");
// "NaN", "inf" and "-inf" for the values without digits.
std::string format_float(double value);

}  // namespace quillon::text
