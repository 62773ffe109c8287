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
#      (utime + stime; schedstat for the unrounded figure), the median of
#      ROUNDS runs of TICKS ticks each, time shortened by the sleep shim;
#   2. heap calls per tick, on a quiet tick and on a tick that calls the
#      profile script;
#   3. the system calls of a tick, side by side (strace, not -f);
#   4. peak resident memory (VmHWM) of the static builds, at real speed,
#      with the largest resident mappings.
# Targets: the daemon's CPU per tick at most 1.2 x the floor's, the static
# daemon's VmHWM at most 1024 kB. The exit status is 1 when one is missed.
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

echo "== CPU per tick: $ROUNDS rounds of $TICKS ticks, sleeps divided by $DIVISOR"
: > "$work/daemon.cpu"; : > "$work/floor.cpu"; : > "$work/daemon.sched"; : > "$work/floor.sched"
for round in $(seq "$ROUNDS"); do
  for who in daemon floor; do
    binary=$BUILD/quillon
    [ "$who" = floor ] && binary=$tools/tick_floor
    line=$("$run" "$binary" --ticks "$TICKS" --divisor "$DIVISOR")
    echo "  round $round $who: $line"
    field cpu_us "$line" >> "$work/$who.cpu"
    field sched_us "$line" >> "$work/$who.sched"
  done
done
daemon_cpu=$(median < "$work/daemon.cpu"); floor_cpu=$(median < "$work/floor.cpu")
daemon_sched=$(median < "$work/daemon.sched"); floor_sched=$(median < "$work/floor.sched")

echo "== heap calls per tick"
alloc=$tools/libtick_cost_alloc.so
quiet_daemon=$("$run" "$BUILD/quillon" --ticks 300 --divisor "$DIVISOR" --alloc "$alloc")
quiet_floor=$("$run" "$tools/tick_floor" --ticks 300 --divisor "$DIVISOR" --alloc "$alloc")
busy_daemon=$("$run" "$BUILD/quillon" --ticks 300 --divisor "$DIVISOR" --alloc "$alloc" --alternate)
echo "  quiet tick, daemon: $quiet_daemon"
echo "  quiet tick, floor:  $quiet_floor"
echo "  a script call every tick, daemon: $busy_daemon"

echo "== system calls per tick (strace, 100 ticks)"
"$run" "$BUILD/quillon" --ticks 100 --divisor "$DIVISOR" --strace "$work/daemon.calls" > /dev/null
"$run" "$tools/tick_floor" --ticks 100 --divisor "$DIVISOR" --strace "$work/floor.calls" > /dev/null
count() { sort "$1" | uniq -c | awk '{ print $2, $1 }' | sort; }
printf '  %-20s %8s %8s\n' syscall daemon floor
join -a1 -a2 -e0 -o 0,1.2,2.2 <(count "$work/daemon.calls") <(count "$work/floor.calls") |
  awk '{ printf "  %-20s %8.2f %8.2f\n", $1, $2 / 100, $3 / 100; d += $2; f += $3 }
       END { printf "  %-20s %8.2f %8.2f\n", "total", d / 100, f / 100 }'

echo "== peak resident memory, static builds, real speed"
if [ ! -x "$STATIC_BUILD/quillon" ]; then
  cmake -S "$source_dir" -B "$STATIC_BUILD" -G Ninja -DQUILLON_STATIC=ON -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DQUILLON_TESTS=OFF -DQUILLON_BENCH=OFF > /dev/null
fi
cmake --build "$STATIC_BUILD" --target quillon > /dev/null
# Side by side: ten seconds of ticks each.
"$run" "$STATIC_BUILD/quillon" --real-speed --warmup 3 --ticks 8 --smaps "$work/daemon.smaps" > "$work/static.daemon" &
"$run" "$tools/tick_floor_static" --real-speed --warmup 3 --ticks 8 --smaps "$work/floor.smaps" > "$work/static.floor"
wait
static_daemon=$(cat "$work/static.daemon"); static_floor=$(cat "$work/static.floor")
echo "  static daemon: $static_daemon"
sed 's/^/    /' "$work/daemon.smaps" | head -6
echo "  static floor:  $static_floor"
sed 's/^/    /' "$work/floor.smaps" | head -6
hwm=$(field hwm_kb "$static_daemon")

echo "== summary"
ratio=$(awk "BEGIN { printf \"%.2f\", $daemon_sched / $floor_sched }")
status=0
cpu_verdict=meets; awk "BEGIN { exit !($ratio <= 1.2) }" || { cpu_verdict=MISSES; status=1; }
memory_verdict=meets; awk "BEGIN { exit !($hwm <= 1024) }" || { memory_verdict=MISSES; status=1; }
printf '  %-34s %12s %12s %8s\n' "" daemon floor ratio
printf '  %-34s %12s %12s %8s\n' "CPU per tick, utime+stime (us)" "$daemon_cpu" "$floor_cpu" \
  "$(awk "BEGIN { printf \"%.2f\", $daemon_cpu / $floor_cpu }")"
printf '  %-34s %12s %12s %8s\n' "CPU per tick, schedstat (us)" "$daemon_sched" "$floor_sched" "$ratio"
printf '  %-34s %12s %12s\n' "heap calls per quiet tick" "$(field allocs "$quiet_daemon")" \
  "$(field allocs "$quiet_floor")"
printf '  %-34s %12s\n' "heap calls per tick with a call" "$(field allocs "$busy_daemon")"
printf '  %-34s %12s %12s\n' "system calls per tick" "$(wc -l < "$work/daemon.calls" | awk '{ print $1 / 100 }')" \
  "$(wc -l < "$work/floor.calls" | awk '{ print $1 / 100 }')"
printf '  %-34s %12s %12s\n' "CPU per tick, static, 1 s ticks (us)" "$(field sched_us "$static_daemon")" \
  "$(field sched_us "$static_floor")"
printf '  %-34s %12s %12s\n' "VmHWM, static (kB)" "$hwm" "$(field hwm_kb "$static_floor")"
echo "  CPU target (<= 1.2 x the floor): $cpu_verdict"
echo "  memory target (<= 1024 kB static): $memory_verdict"
exit $status
