// Test-only LD_PRELOAD library: relative sleeps pass faster, so that a
// scenario of many one-second ticks runs in a fraction of the time. The
// daemon binary is untouched; only its calls of nanosleep and
// clock_nanosleep are divided by QUILLON_E2E_TIME_DIVISOR. Absolute sleeps
// and clocks are left alone (the daemon bounds a hung tool by the monotonic
// clock, which must stay real).
//
// The shim removes itself from the environment at load, so the tools and
// scripts the daemon starts run at real speed and see the environment the
// harness meant to give the daemon.
#include <dlfcn.h>
#include <time.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace {

constexpr long long kNanosPerSecond = 1'000'000'000;
long long g_divisor = 1;

long long to_nanos(const timespec& t) { return t.tv_sec * kNanosPerSecond + t.tv_nsec; }

timespec from_nanos(long long ns) {
  return timespec{.tv_sec = static_cast<time_t>(ns / kNanosPerSecond),
                  .tv_nsec = static_cast<long>(ns % kNanosPerSecond)};
}

__attribute__((constructor)) void read_divisor() {
  if (const char* text = std::getenv("QUILLON_E2E_TIME_DIVISOR")) {
    long long value = 0;
    const char* end = text + std::strlen(text);
    if (auto [ptr, ec] = std::from_chars(text, end, value); ec == std::errc{} && ptr == end && value > 0)
      g_divisor = value;
  }
  ::unsetenv("QUILLON_E2E_TIME_DIVISOR");
  ::unsetenv("LD_PRELOAD");
}

template <class Fn>
Fn next_symbol(const char* name) {
  return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int clock_nanosleep(clockid_t clock, int flags, const timespec* request, timespec* remaining) {
  using Fn = int (*)(clockid_t, int, const timespec*, timespec*);
  static const Fn real = next_symbol<Fn>("clock_nanosleep");
  if ((flags & TIMER_ABSTIME) != 0 || request == nullptr) return real(clock, flags, request, remaining);
  const timespec shortened = from_nanos(to_nanos(*request) / g_divisor);
  timespec left{};
  const int result = real(clock, flags, &shortened, &left);
  if (result == EINTR && remaining != nullptr) *remaining = from_nanos(to_nanos(left) * g_divisor);
  return result;
}

extern "C" int nanosleep(const timespec* request, timespec* remaining) {
  using Fn = int (*)(const timespec*, timespec*);
  static const Fn real = next_symbol<Fn>("nanosleep");
  if (request == nullptr) return real(request, remaining);
  const timespec shortened = from_nanos(to_nanos(*request) / g_divisor);
  timespec left{};
  const int result = real(&shortened, &left);
  if (result != 0 && errno == EINTR && remaining != nullptr)
    *remaining = from_nanos(to_nanos(left) * g_divisor);
  return result;
}
