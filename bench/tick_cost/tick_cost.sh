#!/bin/bash
# The cost of a tick: the daemon against the floor (tick_floor.c, the same
# system calls made plainly), both on the end-to-end harness's simulated
# device with a trivial static dumpsys. Needs root (a private mount
# namespace), as the end-to-end tests do.
#
#   bench/tick_cost/tick_cost.sh [BUILD [STATIC_BUILD]]
#
# BUILD (default build) holds the daemon and the benchmark's tools;
# STATIC_BUILD (default build-tick-static) is configured here, if it is not
# yet, as a static MinSizeRel build of the same code. Reported:
#   1. CPU per tick of the daemon and of the floor, their own time only
#      (utime + stime; schedstat for the unrounded figure), ROUNDS runs of
#      TICKS ticks each, time shortened by the sleep shim, for three sizes
#      of the `dumpsys window visible-apps` answer: the usual 0.5 KB, and
#      100 KB and 1 MB as on a busy phone (many windows, the app in front
#      last); the ratio daemon / floor of each round, its median and spread;
#   2. heap calls per tick, on a quiet tick (with the small and the 100 KB
#      answer) and on a tick that calls the profile script;
#   3. the system calls of a tick, side by side (strace, not -f), and the
#      reads and polls of a tick with the large answers;
#   4. peak resident memory (VmHWM) of the static builds, at real speed,
#      with the largest resident mappings: with the small answer and the
#      standard configuration, and with the 100 KB answer and a
#      configuration of 1,000 packages.
# Targets: daemon / floor (median) at most 1.10 with the small answer, 1.15
# with 100 KB and 1.30 with 1 MB; the static daemon's VmHWM at most 1024 kB
# with the small answer and at most 150 kB more with the 100 KB answer and
# 1,000 packages. The exit status is 1 when one is missed.
set -euo pipefail

BUILD=${1:-build}
STATIC_BUILD=${2:-build-tick-static}
TICKS=${TICKS:-500}
ROUNDS=${ROUNDS:-5}
DIVISOR=${DIVISOR:-1000}
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
tools=$BUILD/bench/tick_cost
run=$tools/tick_cost_run
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

[ -x "$run" ] || { echo "tick_cost: $run is missing: build $BUILD first" >&2; exit 2; }
if [ "$(id -u)" != 0 ]; then
  echo "tick_cost: skipped: the simulated device needs root" >&2
  exit 0
fi

field() { tr ' ' '\n' <<<"$2" | sed -n "s/^$1=//p"; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# The answers: the usual small one, and a busy phone's.
sizes=(0 100000 1000000)
declare -A size_name=([0]="0.5 KB" [100000]="100 KB" [1000000]="1 MB")
declare -A size_target=([0]=1.10 [100000]=1.15 [1000000]=1.30)
answer() { [ "$1" = 0 ] || echo "--answer-bytes $1"; }

echo "== CPU per tick: $ROUNDS rounds of $TICKS ticks, sleeps divided by $DIVISOR"
for size in "${sizes[@]}"; do
  : > "$work/daemon.cpu.$size"; : > "$work/floor.cpu.$size"; : > "$work/daemon.sched.$size"
  : > "$work/floor.sched.$size"; : > "$work/ratio.$size"
done
# Rounds outermost, so that a slow spell of the machine touches every size
# alike; daemon and floor back to back within a round.
for round in $(seq "$ROUNDS"); do
  for size in "${sizes[@]}"; do
    for who in daemon floor; do
      binary=$BUILD/quillon
      [ "$who" = floor ] && binary=$tools/tick_floor
      # shellcheck disable=SC2046
      line=$("$run" "$binary" --ticks "$TICKS" --divisor "$DIVISOR" $(answer "$size"))
      echo "  round $round, ${size_name[$size]}, $who: $line"
      field cpu_us "$line" >> "$work/$who.cpu.$size"
      field sched_us "$line" | tee "$work/$who.sched.last" >> "$work/$who.sched.$size"
    done
    awk "BEGIN { printf \"%.3f\\n\", $(cat "$work/daemon.sched.last") / $(cat "$work/floor.sched.last") }" \
      >> "$work/ratio.$size"
  done
done
daemon_cpu=$(median < "$work/daemon.cpu.0"); floor_cpu=$(median < "$work/floor.cpu.0")

echo "== heap calls per tick"
alloc=$tools/libtick_cost_alloc.so
quiet_daemon=$("$run" "$BUILD/quillon" --ticks 300 --divisor "$DIVISOR" --alloc "$alloc")
quiet_floor=$("$run" "$tools/tick_floor" --ticks 300 --divisor "$DIVISOR" --alloc "$alloc")
large_daemon=$("$run" "$BUILD/quillon" --ticks 300 --divisor "$DIVISOR" --alloc "$alloc" --answer-bytes 100000)
busy_daemon=$("$run" "$BUILD/quillon" --ticks 300 --divisor "$DIVISOR" --alloc "$alloc" --alternate)
echo "  quiet tick, daemon: $quiet_daemon"
echo "  quiet tick, floor:  $quiet_floor"
echo "  quiet tick, 100 KB answer, daemon: $large_daemon"
echo "  a script call every tick, daemon: $busy_daemon"

echo "== system calls per tick (strace, 100 ticks)"
"$run" "$BUILD/quillon" --ticks 100 --divisor "$DIVISOR" --strace "$work/daemon.calls" > /dev/null
"$run" "$tools/tick_floor" --ticks 100 --divisor "$DIVISOR" --strace "$work/floor.calls" > /dev/null
count() { sort "$1" | uniq -c | awk '{ print $2, $1 }' | sort; }
printf '  %-20s %8s %8s\n' syscall daemon floor
join -a1 -a2 -e0 -o 0,1.2,2.2 <(count "$work/daemon.calls") <(count "$work/floor.calls") |
  awk '{ printf "  %-20s %8.2f %8.2f\n", $1, $2 / 100, $3 / 100; d += $2; f += $3 }
       END { printf "  %-20s %8.2f %8.2f\n", "total", d / 100, f / 100 }'
per_tick() { awk -v name="$2" '$1 == name { n++ } END { printf "%.1f", n / 20 }' "$1"; }
for size in 100000 1000000; do
  "$run" "$BUILD/quillon" --ticks 20 --divisor "$DIVISOR" --answer-bytes "$size" --strace "$work/daemon.calls.$size" > /dev/null
  "$run" "$tools/tick_floor" --ticks 20 --divisor "$DIVISOR" --answer-bytes "$size" --strace "$work/floor.calls.$size" > /dev/null
  printf '  %-6s answer: read %s / %s, poll %s / %s, all %s / %s (daemon / floor, per tick)\n' "${size_name[$size]}" \
    "$(per_tick "$work/daemon.calls.$size" read)" "$(per_tick "$work/floor.calls.$size" read)" \
    "$(per_tick "$work/daemon.calls.$size" poll)" "$(per_tick "$work/floor.calls.$size" poll)" \
    "$(wc -l < "$work/daemon.calls.$size" | awk '{ print $1 / 20 }')" \
    "$(wc -l < "$work/floor.calls.$size" | awk '{ print $1 / 20 }')"
done

echo "== peak resident memory, static builds, real speed"
if [ ! -x "$STATIC_BUILD/quillon" ]; then
  cmake -S "$source_dir" -B "$STATIC_BUILD" -G Ninja -DQUILLON_STATIC=ON -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DQUILLON_TESTS=OFF -DQUILLON_BENCH=OFF > /dev/null
fi
cmake --build "$STATIC_BUILD" --target quillon > /dev/null
# Side by side: ten seconds of ticks each; then the same with the 100 KB
# answer and 1,000 packages.
static_run() {
  "$run" "$1" --real-speed --warmup 3 --ticks 8 --smaps "$2" "${@:3}"
}
static_run "$STATIC_BUILD/quillon" "$work/daemon.smaps" > "$work/static.daemon" &
static_run "$tools/tick_floor_static" "$work/floor.smaps" > "$work/static.floor"
wait
static_run "$STATIC_BUILD/quillon" "$work/daemon.large.smaps" --answer-bytes 100000 --packages 1000 \
  > "$work/static.daemon.large" &
static_run "$tools/tick_floor_static" "$work/floor.large.smaps" --answer-bytes 100000 > "$work/static.floor.large"
wait
static_daemon=$(cat "$work/static.daemon"); static_floor=$(cat "$work/static.floor")
static_daemon_large=$(cat "$work/static.daemon.large"); static_floor_large=$(cat "$work/static.floor.large")
echo "  static daemon: $static_daemon"
sed 's/^/    /' "$work/daemon.smaps" | head -6
echo "  static floor:  $static_floor"
sed 's/^/    /' "$work/floor.smaps" | head -6
echo "  static daemon, 100 KB answer, 1,000 packages: $static_daemon_large"
sed 's/^/    /' "$work/daemon.large.smaps" | head -6
echo "  static floor, 100 KB answer: $static_floor_large"
sed 's/^/    /' "$work/floor.large.smaps" | head -6
hwm=$(field hwm_kb "$static_daemon")
hwm_large=$(field hwm_kb "$static_daemon_large")

echo "== summary"
status=0
verdict() { if awk "BEGIN { exit !($1) }"; then echo meets; else echo MISSES; fi; }
printf '  %-34s %12s %12s %8s\n' "" daemon floor ratio
printf '  %-34s %12s %12s %8s\n' "CPU per tick, utime+stime (us)" "$daemon_cpu" "$floor_cpu" \
  "$(awk "BEGIN { printf \"%.2f\", $daemon_cpu / $floor_cpu }")"
printf '  %-34s %12s %12s\n' "heap calls per quiet tick" "$(field allocs "$quiet_daemon")" \
  "$(field allocs "$quiet_floor")"
printf '  %-34s %12s\n' "heap calls per quiet tick, 100 KB" "$(field allocs "$large_daemon")"
printf '  %-34s %12s\n' "heap calls per tick with a call" "$(field allocs "$busy_daemon")"
printf '  %-34s %12s %12s\n' "system calls per tick" "$(wc -l < "$work/daemon.calls" | awk '{ print $1 / 100 }')" \
  "$(wc -l < "$work/floor.calls" | awk '{ print $1 / 100 }')"
printf '  %-34s %12s %12s\n' "CPU per tick, static, 1 s ticks (us)" "$(field sched_us "$static_daemon")" \
  "$(field sched_us "$static_floor")"
printf '  %-34s %12s %12s\n' "VmHWM, static (kB)" "$hwm" "$(field hwm_kb "$static_floor")"
printf '  %-34s %12s %12s\n' "VmHWM, static, 100 KB + 1,000 (kB)" "$hwm_large" "$(field hwm_kb "$static_floor_large")"
echo
echo "  CPU per tick by answer size, schedstat, median of $ROUNDS rounds:"
printf '  %-8s %12s %12s %8s %14s %8s\n' answer "daemon (us)" "floor (us)" ratio "spread" target
for size in "${sizes[@]}"; do
  ratio=$(median < "$work/ratio.$size")
  spread=$(sort -g "$work/ratio.$size" | awk 'NR == 1 { low = $1 } { high = $1 } END { printf "%.2f-%.2f", low, high }')
  result=$(verdict "$ratio <= ${size_target[$size]}")
  [ "$result" = meets ] || status=1
  printf '  %-8s %12s %12s %8.2f %14s %8s %s\n' "${size_name[$size]}" "$(median < "$work/daemon.sched.$size")" \
    "$(median < "$work/floor.sched.$size")" "$ratio" "$spread" "<= ${size_target[$size]}" "$result"
done
memory_verdict=$(verdict "$hwm <= 1024"); [ "$memory_verdict" = meets ] || status=1
large_verdict=$(verdict "$hwm_large - $hwm <= 150"); [ "$large_verdict" = meets ] || status=1
echo "  memory target, small answer (<= 1024 kB static): $memory_verdict"
echo "  memory target, 100 KB answer and 1,000 packages (<= 150 kB above): $large_verdict ($((hwm_large - hwm)) kB above)"
exit $status
