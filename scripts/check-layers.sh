#!/usr/bin/env bash
# scripts/check-layers.sh: fails when a file in src/<module> includes a header
# of a module it may not use, or when a directory of src/ is missing from
# the table below. Run by scripts/lint.sh, and so by CI.
#
# The table is the one place that says which module may use which: each row
# names a module and the modules it builds on directly; what those build on
# may be used too. The CMake libraries (src/*/CMakeLists.txt) link along the
# same arrows.
set -euo pipefail
cd "$(dirname "$0")/.."

readonly layers='
base:
text:    base
json:    text
toml:    text
config:  toml
profile: json config
probes:  base
daemon:  profile probes
check:   daemon
'

status=0
report=$(awk -v table="$layers" '
  function allow(module, dep,   deps, n, i) {
    n = split(arrows[dep], deps, " ")
    for (i = 1; i <= n; i++) {
      if (!((module, deps[i]) in allowed)) {
        allowed[module, deps[i]] = 1
        allow(module, deps[i])
      }
    }
  }
  BEGIN {
    rows = split(table, line, "\n")
    for (r = 1; r <= rows; r++) {
      if (line[r] !~ /:/) continue
      module = line[r]; sub(/:.*/, "", module)
      rest = line[r]; sub(/^[^:]*:/, "", rest)
      known[module] = 1
      arrows[module] = rest
    }
    for (module in known) {
      allowed[module, module] = 1
      allow(module, module)
    }
  }
  FNR == 1 { module = FILENAME; sub(/^src\//, "", module); sub(/\/.*/, "", module) }
  /^[ \t]*#[ \t]*include[ \t]*"[^"\/]+\// {
    dep = $0; sub(/^[^"]*"/, "", dep); sub(/\/.*/, "", dep)
    if ((dep in known) && !((module, dep) in allowed)) {
      print FILENAME ":" FNR ": " module " may not include " dep "/ (" $0 ")"
    }
  }
' $(find src -type f \( -name '*.h' -o -name '*.cpp' \) | sort))
for dir in src/*/; do
  module=${dir#src/}
  module=${module%/}
  grep -qE "^$module:" <<<"$layers" || report+=$'\n'"src/$module: not in the table of scripts/check-layers.sh"
done
report=${report#$'\n'}
if [[ -n $report ]]; then
  echo "$report" >&2
  echo "check-layers: includes against the layers above (scripts/check-layers.sh)" >&2
  status=1
else
  echo "check-layers: clean"
fi
exit $status
