#!/usr/bin/env bash
# The one place that knows which Debian packages each task needs, and
# installs the missing ones.
#   scripts/install-packages.sh GROUP...
# Groups: build (the host build, its tests and `make demo`), android (the
# static release binaries and the module zip), android-tests (the arm64 suite
# under qemu-user), hardening (the sanitizer and fuzzing builds), lint, webroot
# (the browser that the web page's tests drive).
#
# As root the missing packages are installed. Otherwise the exact apt-get line
# that would install them is printed on standard error and the script fails.
set -euo pipefail

packages_of() {
  case $1 in
    build) echo build-essential cmake ninja-build googletest libgtest-dev libgmock-dev libbenchmark-dev \
      libtomlplusplus-dev python3 util-linux busybox zip unzip ;;
    android) echo build-essential cmake ninja-build g++-aarch64-linux-gnu g++-arm-linux-gnueabihf \
      binutils-aarch64-linux-gnu binutils-arm-linux-gnueabihf zip file ;;
    android-tests) echo googletest qemu-user-static unzip ;;
    hardening) echo clang-19 libclang-rt-19-dev ;;
    lint) echo clang-format-19 clang-tidy-19 ;;
    webroot) echo chromium ;;
    *) return 1 ;;
  esac
}

if (($# == 0)); then
  echo "usage: $0 build|android|android-tests|hardening|lint|webroot..." >&2
  exit 2
fi

missing=()
for group in "$@"; do
  if ! list=$(packages_of "$group"); then
    echo "$0: no package group '$group'" >&2
    exit 2
  fi
  for p in $list; do
    [[ " ${missing[*]} " == *" $p "* ]] && continue
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
done
((${#missing[@]})) || exit 0

line="apt-get install -y --no-install-recommends ${missing[*]}"
if ((EUID != 0)); then
  echo "missing packages for $*; as root run:" >&2
  echo "  apt-get update && $line" >&2
  exit 1
fi
echo "installing for $*: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
# Another install may hold the lock for a while: wait for it rather than fail.
lock=(-o DPkg::Lock::Timeout=600)
apt-get "${lock[@]}" update -qq
apt-get "${lock[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
