// What the daemon must do over a soak session: the script calls and the
// publication of every tick, worked out from the plan by the decision rules
// alone, and what the session's configuration faults must make it write.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quillon::soak {

struct ExpectedCall {
  int64_t tick = 0;  // 0: start-up
  std::string mode, pid, pkg;

  [[nodiscard]] std::string text() const;  // "t12 fast pid=1003 pkg=app.fast"
};

struct Published {
  std::string pkg, pid;
};

struct Expectation {
  std::vector<ExpectedCall> calls;   // the start-up call first
  std::vector<Published> published;  // [n]: what tick n writes (0: start-up)
  std::array<int, 4> min_retries{};  // by soak::Retry: messages each kind must appear at least
  std::array<int, 4> max_retries{};  // ... and at most
};

Expectation expect_session(uint64_t seed, int64_t last_tick, bool strict, bool pedestal);

}  // namespace quillon::soak
