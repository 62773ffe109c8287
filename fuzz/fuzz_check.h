// A property that a fuzz target checks beyond "does not crash". A broken one
// aborts, so libFuzzer keeps the input as a crash file.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace quillon::fuzz {

[[noreturn]] inline void broken(std::string_view what, std::string_view detail = {}) {
  (void)std::fprintf(stderr, "fuzz property broken: %.*s\n", static_cast<int>(what.size()), what.data());
  if (!detail.empty()) (void)std::fprintf(stderr, "%.*s\n", static_cast<int>(detail.size()), detail.data());
  std::abort();
}

inline void check(bool holds, std::string_view what, std::string_view detail = {}) {
  if (!holds) broken(what, detail);
}

inline std::string_view as_text(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace quillon::fuzz
