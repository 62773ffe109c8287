#!/usr/bin/env bash
# The one place that knows which Debian packages each task needs, and
# installs the missing ones.
#   scripts/install-packages.sh [--optional] GROUP...
# Groups: build (the host build and its tests), demo, android (the static
# release binaries and the module zip), android-tests (the arm64 suite under
# qemu-user), hardening (the sanitizer and fuzzing builds), lint.
#
# As root the missing packages are installed. Otherwise the exact apt-get line
# that would install them is printed and the script fails; with --optional it
# then succeeds, for callers that can go on without the group and say so.
set -euo pipefail

packages_of() {
  case $1 in
    build) echo build-essential cmake ninja-build googletest libgtest-dev libgmock-dev libbenchmark-dev \
      libtomlplusplus-dev python3 util-linux busybox zip unzip ;;
    demo) echo build-essential cmake ninja-build googletest libgtest-dev libgmock-dev libtomlplusplus-dev \
      util-linux ;;
    android) echo build-essential cmake ninja-build g++-aarch64-linux-gnu g++-arm-linux-gnueabihf \
      binutils-aarch64-linux-gnu binutils-arm-linux-gnueabihf zip file ;;
    android-tests) echo googletest qemu-user-static unzip ;;
    hardening) echo clang-19 libclang-rt-19-dev ;;
    lint) echo clang-format-19 clang-tidy-19 ;;
    *) return 1 ;;
  esac
}

optional=no
if [[ ${1-} == --optional ]]; then
  optional=yes
  shift
fi
if (($# == 0)); then
  echo "usage: $0 [--optional] build|demo|android|android-tests|hardening|lint..." >&2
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
  [[ $optional == yes ]] && exit 0
  exit 1
fi
echo "installing for $*: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
