// A simulated device that cannot be built or driven as asked. Thrown inside
// the test harness only; GoogleTest reports it as the test's failure.
#pragma once

#include <stdexcept>
#include <string>

namespace quillon::e2e {

class HarnessError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "<what>: <strerror(errnum)>".
[[noreturn]] void throw_os(const std::string& what, int errnum);

}  // namespace quillon::e2e
