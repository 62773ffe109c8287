#!/usr/bin/env bash
# Lays out the module's web page in DEST (its webroot/): the page from
# packaging/webroot/ and the manager's bridge from the kernelsu npm package,
# which `npm ci` installs from package-lock.json when it is not there yet.
# The zip and the browser tests both use this, so the tests see what ships.
set -euo pipefail
cd "$(dirname "$0")/.."

dest=${1:?usage: scripts/stage-webroot.sh DEST}
bridge=node_modules/kernelsu/index.js
# Root managers show the page from the phone's storage, offline; it has to
# stay small.
readonly size_budget=$((100 * 1024))

if [[ ! -f $bridge ]] && command -v npm >/dev/null; then
  echo "installing the npm packages of package-lock.json for $bridge" >&2
  npm ci --no-audit --no-fund >&2
fi
if [[ ! -f $bridge ]]; then
  echo "error: $bridge is missing; install Node.js and npm, then run \`npm ci\`" >&2
  exit 1
fi
rm -rf "$dest"
mkdir -p "$dest"
cp packaging/webroot/* "$dest/"
cp "$bridge" "$dest/kernelsu.js"
size=$(cat "$dest"/* | wc -c)
if ((size > size_budget)); then
  echo "error: webroot/ holds $size bytes, over its budget of $size_budget" >&2
  exit 1
fi
