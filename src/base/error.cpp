#include "base/error.h"

#include <array>
#include <charconv>
#include <cstring>

namespace quillon {

Error os_error(int errnum) {
  std::array<char, 128> buffer{};
  // GNU strerror_r: returns a pointer that may or may not point into buffer.
  const char* text = strerror_r(errnum, buffer.data(), buffer.size());
  std::array<char, 16> number{};
  auto [end, ec] = std::to_chars(number.data(), number.data() + number.size(), errnum);
  (void)ec;
  std::string description = text;
  description += " (os error ";
  description.append(number.data(), end);
  description += ')';
  return Error{std::move(description)};
}

}  // namespace quillon
