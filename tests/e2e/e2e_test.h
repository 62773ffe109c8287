// The fixture of every end-to-end test: a fresh simulated device in a
// private mount namespace, or a skip that says what is missing.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "harness/binary.h"
#include "harness/defaults.h"
#include "harness/device.h"
#include "harness/device_paths.h"
#include "harness/namespace.h"
#include "harness/run.h"
#include "harness/scenario.h"

namespace quillon::e2e {

class E2eTest : public testing::Test {
 protected:
  void SetUp() override {
    if (auto why = enter_private_mount_namespace())
      GTEST_SKIP() << "the simulated device needs root and a private mount namespace (unshare CLONE_NEWNS): "
                   << *why;
    device_.emplace(daemon_binary(QUILLON_BINARY));
  }
  void TearDown() override { device_.reset(); }

  Device& device() { return *device_; }

  // A user-mode emulator runs the child of posix_spawn's vfork as a plain
  // fork, so the failed exec of a missing program cannot reach the daemon:
  // it sees a program that started and exited 127.
  bool spawn_failures_hidden() const { return !device_->binary().emulator.empty(); }
  static constexpr const char* kSpawnFailuresHidden =
      "under a user-mode emulator a missing program cannot be told from one that exits 127";

  // The invariants every run keeps, whatever the scenario.
  static void expect_clean(const Result& result) {
    EXPECT_THAT(result.violations(), testing::IsEmpty()) << result.report();
  }

 private:
  std::optional<Device> device_;
};

template <class Row>
class E2eTableTest : public E2eTest, public testing::WithParamInterface<Row> {};

// Rows name themselves: the parameterised test's name is the row's `name`.
struct RowName {
  template <class Info>
  std::string operator()(const Info& info) const {
    return info.param.name;
  }
};

// ... and print as their name, not as bytes, in test listings.
template <class Row>
  requires requires(const Row& row) { row.name; }
void PrintTo(const Row& row, std::ostream* out) {
  *out << row.name;
}

inline constexpr const char* kInitCall = "t0 init pid=-1 pkg=\n";

// The retry messages, with the single character U+2026.
inline constexpr std::string_view kReadRetry = "Failed to read config, retrying\xe2\x80\xa6\n";
inline constexpr std::string_view kParseRetry = "Failed to parse config, retrying\xe2\x80\xa6\n";
inline constexpr std::string_view kWatchRetry = "Failed to watch config, retrying\xe2\x80\xa6\n";

inline int occurrences(std::string_view text, std::string_view what) {
  int found = 0;
  for (size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + what.size()))
    ++found;
  return found;
}

inline std::string repeated(std::string_view text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

}  // namespace quillon::e2e
