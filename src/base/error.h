// Error values shared by every module: a one-line (or, for the TOML reader,
// pre-laid-out) description. Nothing is thrown across modules.
#pragma once

#include <expected>
#include <string>
#include <utility>

namespace quillon {

struct Error {
  std::string description;
};

template <class T = void>
using Result = std::expected<T, Error>;

inline std::unexpected<Error> fail(std::string description) {
  return std::unexpected(Error{std::move(description)});
}

// "<OS message> (os error N)". Callers pass errno captured right after the
// failing call, before anything else can overwrite it.
Error os_error(int errnum);

inline std::unexpected<Error> fail_os(int errnum) { return std::unexpected(os_error(errnum)); }

}  // namespace quillon
