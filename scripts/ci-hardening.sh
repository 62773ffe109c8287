#!/usr/bin/env bash
# scripts/ci-hardening.sh [asan | fuzz | all]: the hardening checks.
#
#   asan  the whole test suite, the end-to-end tests included, built with
#         clang-19 under AddressSanitizer and UndefinedBehaviorSanitizer in
#         build-asan; any report (a leak included) fails it.
#   fuzz  every fuzz target for CI_FUZZ_SECONDS (default 60) each, all at
#         once (fuzz/run.sh).
#   all   both, in that order (the default; what CI runs).
set -euo pipefail
cd "$(dirname "$0")/.."

asan_suite() {
  local build=${ASAN_BUILD:-build-asan}
  # Debug keeps assert() on; -O1 keeps the run quick. The sanitizer flags
  # themselves are given target by target (fuzz/sanitizers.cmake).
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang-19 -DCMAKE_CXX_COMPILER=clang++-19 \
    -DCMAKE_C_FLAGS="-O1" -DCMAKE_CXX_FLAGS="-O1" -DCMAKE_EXE_LINKER_FLAGS="" \
    -DCMAKE_PROJECT_INCLUDE="$PWD/fuzz/sanitizers.cmake" \
    -DQUILLON_BENCH=OFF >/dev/null
  cmake --build "$build" -j "$(nproc)"
  # The page's browser tests (webroot.*) are left to the host build: what
  # they drive is the page, and the C++ they reach is covered here by its
  # own tests. A report ends the process that made it and so fails its
  # test. The daemon under the end-to-end harness runs with a clean environment, so
  # with the sanitizers' defaults, which also stop at the first report and
  # look for leaks at exit; its standard error is checked line for line.
  ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1:strict_init_order=1} \
    UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1} \
    ctest --test-dir "$build" --output-on-failure -j "$(nproc)" -E '^webroot\.'
}

short_fuzz() {
  # All targets side by side, whatever the core count: a minute of wall time
  # each keeps the whole CI run within its budget on a two-core machine, at
  # the price of fewer executions there. Inputs take microseconds, so the
  # one-second limit per input still has a wide margin.
  FUZZ_JOBS=${FUZZ_JOBS:-5} fuzz/run.sh "${CI_FUZZ_SECONDS:-60}"
}

case ${1:-all} in
  asan) asan_suite ;;
  fuzz) short_fuzz ;;
  all)
    asan_suite
    short_fuzz
    ;;
  *)
    echo "usage: $0 [asan | fuzz | all]" >&2
    exit 2
    ;;
esac
