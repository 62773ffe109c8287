/* Test-only LD_PRELOAD library for the tick-cost benchmark: the harness's
 * sleep shim (relative sleeps divided by QUILLON_E2E_TIME_DIVISOR) that
 * also counts the process's heap calls. At each sleep, which opens every
 * tick, it appends the running totals to /e2e/bench/alloc.log:
 *   <allocations> <frees> <bytes allocated>
 * so that the difference of two lines is what the ticks between allocated.
 * It goes through glibc's own __libc_* entry points, so that no call of
 * dlsym (which allocates) is needed for them. */
#define _GNU_SOURCE  // NOLINT(bugprone-reserved-identifier): glibc's feature switch
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

// NOLINTBEGIN(bugprone-reserved-identifier): glibc's own allocator entry points
extern void* __libc_malloc(size_t);
extern void* __libc_calloc(size_t, size_t);
extern void* __libc_realloc(void*, size_t);
extern void* __libc_memalign(size_t, size_t);
extern void __libc_free(void*);
// NOLINTEND(bugprone-reserved-identifier)

static unsigned long g_allocations, g_frees, g_bytes;
static long long g_divisor = 1;
static int g_log = -1;

void* malloc(size_t size) {
  ++g_allocations;
  g_bytes += size;
  return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
  ++g_allocations;
  g_bytes += count * size;
  return __libc_calloc(count, size);
}

void* realloc(void* old, size_t size) {
  ++g_allocations;
  g_bytes += size;
  if (old != NULL) ++g_frees;
  return __libc_realloc(old, size);
}

void* aligned_alloc(size_t alignment, size_t size) {
  ++g_allocations;
  g_bytes += size;
  return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, size_t alignment, size_t size) {
  ++g_allocations;
  g_bytes += size;
  *out = __libc_memalign(alignment, size);
  return *out != NULL ? 0 : ENOMEM;
}

void free(void* block) {
  if (block != NULL) ++g_frees;
  __libc_free(block);
}

__attribute__((constructor)) static void start(void) {
  const char* text = getenv("QUILLON_E2E_TIME_DIVISOR");
  if (text != NULL && atoll(text) > 0) g_divisor = atoll(text);
  unsetenv("QUILLON_E2E_TIME_DIVISOR");
  unsetenv("LD_PRELOAD");
}

static void note_totals(void) {
  if (g_log < 0) g_log = open("/e2e/bench/alloc.log", O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  char line[96];
  const int n = snprintf(line, sizeof line, "%lu %lu %lu\n", g_allocations, g_frees, g_bytes);
  if (g_log >= 0 && write(g_log, line, (size_t)n) < 0) { /* the count is lost, nothing else */
  }
}

static struct timespec shortened(const struct timespec* t) {
  const long long ns = ((long long)t->tv_sec * 1000000000LL + t->tv_nsec) / g_divisor;
  return (struct timespec){.tv_sec = (time_t)(ns / 1000000000LL), .tv_nsec = (long)(ns % 1000000000LL)};
}

int nanosleep(const struct timespec* request, struct timespec* remaining) {
  static int (*real)(const struct timespec*, struct timespec*);
  if (real == NULL) real = (int (*)(const struct timespec*, struct timespec*))dlsym(RTLD_NEXT, "nanosleep");
  note_totals();
  if (request == NULL) return real(request, remaining);
  const struct timespec t = shortened(request);
  return real(&t, remaining);
}

int clock_nanosleep(clockid_t clock, int flags, const struct timespec* request, struct timespec* remaining) {
  static int (*real)(clockid_t, int, const struct timespec*, struct timespec*);
  if (real == NULL)
    real = (int (*)(clockid_t, int, const struct timespec*, struct timespec*))dlsym(RTLD_NEXT,
                                                                                    "clock_nanosleep");
  note_totals();
  if ((flags & TIMER_ABSTIME) != 0 || request == NULL) return real(clock, flags, request, remaining);
  const struct timespec t = shortened(request);
  return real(clock, flags, &t, remaining);
}
