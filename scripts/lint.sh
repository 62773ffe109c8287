#!/usr/bin/env bash
# scripts/lint.sh (make lint): the layer check (scripts/check-layers.sh),
# then clang-format-19 and clang-tidy-19 over src/, tests/, bench/ and fuzz/.
# Any finding fails it, save clang-tidy's listed in scripts/lint-known.txt,
# and so does an entry there that no longer matches.
#   JOBS        clang-tidy processes at once (default: one per core)
#   LINT_BUILD  where the compile database is made (default: build-lint)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${LINT_BUILD:-build-lint}
jobs=${JOBS:-$(nproc)}
known=scripts/lint-known.txt
dirs='src|tests|bench|fuzz'

# In a checkout, the tracked files and new ones git does not ignore.
list_sources() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard -- src tests bench fuzz
  else
    find src tests bench fuzz -type f -print0
  fi
}
layers_status=0
scripts/check-layers.sh || layers_status=1

mapfile -d '' files < <(list_sources | grep -zE '\.(c|cpp|h)$')
echo "clang-format-19: ${#files[@]} files"
format_status=0
clang-format-19 --dry-run -Werror "${files[@]}" || format_status=1

# Every target's compile commands, the fuzz targets' (clang only) included.
# Configuring is enough: nothing is built.
cmake -S . -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang-19 -DCMAKE_CXX_COMPILER=clang++-19 \
  -DQUILLON_FUZZ=ON >/dev/null
echo "clang-tidy-19: $(grep -c '"file":' "$build/compile_commands.json") files, $jobs at once"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
tidy_status=0
run-clang-tidy-19 -p "$build" -j "$jobs" -quiet -clang-tidy-binary clang-tidy-19 \
  -header-filter="^$root/($dirs)/" "^$root/($dirs)/" >"$log" 2>&1 || tidy_status=$?

# One line a finding: "path:line:column: warning: text [check]", path from
# the top of the tree; a header's finding once, not once per includer.
findings=$(grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error): ' "$log" |
  awk -v root="$root/" 'index($0, root) == 1 { $0 = substr($0, length(root) + 1) } { print }' | sort -u || true)
if ((tidy_status != 0)) && [[ -z $findings ]]; then
  tail -n 20 "$log" >&2
  echo "clang-tidy-19 failed without a finding" >&2
  exit 1
fi
report=$(awk -v known_file="$known" '
  BEGIN {
    while ((getline line < known_file) > 0)
      if (line !~ /^#/ && split(line, part, " ") >= 2) seen[part[1] " " part[2]] = 0
  }
  NF == 0 { next }
  {
    path = $0; sub(/:.*/, "", path)
    check = $0; sub(/.*\[/, "", check); sub(/\]$/, "", check); sub(/,-warnings-as-errors$/, "", check)
    if ((path " " check) in seen) { seen[path " " check]++; next }
    print $0
  }
  END {
    for (entry in seen)
      if (seen[entry] == 0) print "fixed, so remove it from " known_file ": " entry
  }' <<<"$findings")
if [[ -n $report ]]; then
  echo "$report" >&2
  tidy_status=1
else
  tidy_status=0
fi

if ((layers_status != 0 || format_status != 0 || tidy_status != 0)); then
  ((layers_status == 0)) || echo "check-layers: includes against the layers above" >&2
  ((format_status == 0)) || echo "clang-format-19: not formatted (clang-format-19 -i <file>)" >&2
  ((tidy_status == 0)) || echo "clang-tidy-19: findings above" >&2
  exit 1
fi
echo "lint: clean"
