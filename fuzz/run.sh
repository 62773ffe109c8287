#!/usr/bin/env bash
# fuzz/run.sh [SECONDS]: builds the libFuzzer targets (clang-19, ASan and
# UBSan) in build-fuzz, gathers their seed corpora and runs every target for
# SECONDS (default 600), several at once. Fails when any target finds a
# crash, a sanitizer report, a leak, an input slower than a second or a
# broken property.
#
# Seeds are read in place: the build directory holds symbolic links to the
# test fixtures and to ../shared/conformance, never copies. What a run
# finds is kept in build-fuzz/corpus and grows from one run to the next;
# failing inputs land in build-fuzz/artifacts/<target>/.
#
# Environment: FUZZ_BUILD (build directory), FUZZ_JOBS (targets run at
# once; default: as many as there are cores, at most all targets),
# FUZZ_FORK (worker processes per target; default 1), FUZZ_TARGETS (names
# to run, default all), FUZZ_CORPUS=fresh (start from the seeds alone).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

seconds=${1:-600}
build=${FUZZ_BUILD:-build-fuzz}
fork=${FUZZ_FORK:-1}
shared=$(cd "$root/.." && pwd)/shared/conformance
all_targets=(fuzz_config fuzz_toml_differential fuzz_power_config fuzz_top_app fuzz_screen)
read -r -a targets <<<"${FUZZ_TARGETS:-${all_targets[*]}}"
cores=$(nproc)
jobs=${FUZZ_JOBS:-$((cores < ${#targets[@]} ? cores : ${#targets[@]}))}

cmake -S . -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang-19 -DCMAKE_CXX_COMPILER=clang++-19 \
  -DQUILLON_FUZZ=ON -DQUILLON_TESTS=OFF -DQUILLON_BENCH=OFF >/dev/null
cmake --build "$build" --target quillon_fuzzers -j "$cores"

# link_seeds DIR FILE...: one link per file, named after its path.
link_seeds() {
  local dir=$1 file name
  shift
  mkdir -p "$dir"
  for file in "$@"; do
    case $file in
      "$shared"/*) name=conformance/${file#"$shared"/} ;;
      *) name=${file#"$root"/} ;;
    esac
    ln -sf "$file" "$dir/${name//\//_}"
  done
}

# The seeds each target starts from; the shared corpora are optional.
seeds=$root/$build/seeds
rm -rf "$seeds"
mapfile -t toml_files < <(find "$root/tests" "$root/examples" "$root/packaging" -name '*.toml' -type f 2>/dev/null)
mapfile -t json_files < <(find "$root/tests" "$root/examples" "$root/packaging" -name '*.json' -type f 2>/dev/null)
mapfile -t top_app_files < <(grep -rlI 'Session{' "$root/tests" 2>/dev/null; ls "$root"/fuzz/seeds/dumpsys/*)
mapfile -t screen_files < <(grep -rlI 'screenState=' "$root/tests" 2>/dev/null; ls "$root"/fuzz/seeds/dumpsys/*)
if [[ -d $shared ]]; then
  mapfile -t -O "${#toml_files[@]}" toml_files < <(find "$shared/toml-test" -name '*.toml' -type f)
  mapfile -t -O "${#json_files[@]}" json_files < <(find "$shared/JSONTestSuite/test_parsing" -name '*.json' -type f)
else
  echo "note: $shared is absent; seeding from the project's own fixtures only" >&2
fi
link_seeds "$seeds/fuzz_config" "${toml_files[@]}"
link_seeds "$seeds/fuzz_toml_differential" "${toml_files[@]}"
link_seeds "$seeds/fuzz_power_config" "${json_files[@]}"
link_seeds "$seeds/fuzz_top_app" "${top_app_files[@]}"
link_seeds "$seeds/fuzz_screen" "${screen_files[@]}"

logs=$root/$build/logs
rm -rf "$logs"
mkdir -p "$logs"
[[ ${FUZZ_CORPUS:-} == fresh ]] && rm -rf "${root:?}/$build/corpus"

# A sanitizer report ends the run; leaks are looked for after every input
# that allocated more than it freed.
export ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}

run_target() {
  local target=$1 corpus=$root/$build/corpus/$1 artifacts=$root/$build/artifacts/$1 dict
  case $target in
    fuzz_config | fuzz_toml_differential) dict=toml ;;
    fuzz_power_config) dict=json ;;
    *) dict=dumpsys ;;
  esac
  local -a flags=(-max_total_time="$seconds" -timeout=1 -rss_limit_mb=2048 -detect_leaks=1
    -print_final_stats=1 -dict="$root/fuzz/dict/$dict.dict" -artifact_prefix="$artifacts/")
  if ((fork > 1)); then flags+=(-fork="$fork"); fi
  rm -rf "$artifacts"
  mkdir -p "$corpus" "$artifacts"
  # The first directory receives what the run finds; the seeds are read only.
  "$root/$build/fuzz/$target" "${flags[@]}" "$corpus" "$seeds/$target" >"$logs/$target.log" 2>&1
  echo $? >"$logs/$target.status"
}
export -f run_target
export root build seconds fork seeds logs

echo "fuzzing ${targets[*]} for ${seconds}s each, $jobs at a time"
start=$(date +%s)
printf '%s\n' "${targets[@]}" |
  xargs -P "$jobs" -I{} bash -c 'run_target "$1"' _ {}

# The figures of each run, and whether it found anything.
failed=0
printf '\n%-24s %12s %9s %7s %8s %9s  %s\n' target executions exec/s corpus rss_mb slowest_s result
for target in "${targets[@]}"; do
  log=$logs/$target.log
  status=$(cat "$logs/$target.status" 2>/dev/null || echo missing)
  if ((fork > 1)); then
    # Fork mode prints no final stats: take the last progress line.
    last=$(grep -E '^#[0-9]+: ' "$log" | tail -1 || true)
    execs=$(sed -E 's/^#([0-9]+):.*/\1/' <<<"$last")
    rate=$(sed -E 's/.*exec\/s: ([0-9]+).*/\1/' <<<"$last")
    rss=-
    slowest=-
  else
    final_stat() { awk -v k="stat::$1:" '$1 == k { print $2 }' "$log"; }
    execs=$(final_stat number_of_executed_units)
    rate=$(final_stat average_exec_per_sec)
    rss=$(final_stat peak_rss_mb)
    slowest=$(final_stat slowest_unit_time_sec)
  fi
  size=$(find "$root/$build/corpus/$target" -type f | wc -l)
  found=$(find "$root/$build/artifacts/$target" -type f | wc -l)
  result=ok
  if [[ $status != 0 || $found != 0 ]]; then
    result="FAILED (exit $status, $found artifacts in $build/artifacts/$target)"
    failed=1
  fi
  printf '%-24s %12s %9s %7s %8s %9s  %s\n' "$target" "${execs:-?}" "${rate:-?}" "$size" "${rss:-?}" \
    "${slowest:-?}" "$result"
done
echo "wall time: $(($(date +%s) - start))s"

if ((failed)); then
  for target in "${targets[@]}"; do
    [[ $(cat "$logs/$target.status" 2>/dev/null) == 0 ]] && continue
    echo
    echo "=== $target ($logs/$target.log)"
    grep -E -A25 'ERROR: |runtime error|fuzz property broken' "$logs/$target.log" | head -60 || tail -40 "$logs/$target.log"
  done
  exit 1
fi
