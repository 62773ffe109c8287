/*
 * Runs sleep_one_second under a timer that raises SIGALRM every 100 ms, and measures with the
 * steady clock that interruptions neither shorten the sleep nor stretch it by half a second.
 */
#include "base/sleep.h"

#include <gtest/gtest.h>
#include <sys/time.h>

#include <chrono>
#include <csignal>

namespace quillon {
namespace {

void ignore_alarm(int /*signal*/) {}

TEST(Sleep, AnInterruptedSleepStillLastsTheFullSecond) {
  struct sigaction action{};
  action.sa_handler = ignore_alarm;  // no SA_RESTART: nanosleep returns EINTR
  struct sigaction previous{};
  ASSERT_EQ(::sigaction(SIGALRM, &action, &previous), 0);
  itimerval timer{.it_interval = {.tv_sec = 0, .tv_usec = 100'000},
                  .it_value = {.tv_sec = 0, .tv_usec = 100'000}};
  ASSERT_EQ(::setitimer(ITIMER_REAL, &timer, nullptr), 0);

  const auto start = std::chrono::steady_clock::now();
  sleep_one_second();
  const auto slept = std::chrono::steady_clock::now() - start;

  // A zero timer disarms the alarm. This comes before the old handler returns, because SIGALRM's
  // default action would end the test process.
  timer = {};
  ::setitimer(ITIMER_REAL, &timer, nullptr);
  ::sigaction(SIGALRM, &previous, nullptr);
  EXPECT_GE(slept, std::chrono::seconds(1));
  EXPECT_LT(slept, std::chrono::milliseconds(1500));
}

}  // namespace
}  // namespace quillon
