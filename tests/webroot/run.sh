#!/usr/bin/env bash
# The module web page's tests in headless Chromium, as `make check` runs
# them (through CTest). Exits 77, which CTest counts as skipped, with the
# reason on standard output when something they need is missing.
set -euo pipefail
cd "$(dirname "$0")/../.."

skip() {
  echo "skipped: $*"
  exit 77
}

command -v node >/dev/null || skip "node is not installed"
[[ -f node_modules/puppeteer-core/package.json && -f node_modules/kernelsu/index.js ]] ||
  skip "node_modules is incomplete: run \`npm ci\`"
chromium=${QUILLON_CHROMIUM:-$(command -v chromium || true)}
[[ -n $chromium ]] || skip "chromium is not installed (apt-get install chromium)"
((EUID == 0)) || skip "the simulated device needs root (a private mount namespace)"

# Each test file runs its own browser; two at a time suit a two-core machine.
exec node --test --test-concurrency=2 tests/webroot/
