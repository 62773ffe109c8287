/*
 * Sleeps on a relative timer, restarting with the unslept remainder after each signal.
 */
#include "base/sleep.h"

#include <time.h>

#include <cerrno>

namespace quillon {

void sleep_one_second() {
  timespec request{.tv_sec = 1, .tv_nsec = 0};
  timespec remaining{};
  while (::nanosleep(&request, &remaining) != 0 && errno == EINTR) request = remaining;
}

}  // namespace quillon
