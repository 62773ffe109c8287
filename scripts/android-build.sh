#!/usr/bin/env bash
# Builds the static, stripped release binaries (the daemon and quillon-check)
# for the given Android ABIs (default: both) into out/android/<abi>/ and
# checks that each is static and within the size budget. Installs the cross
# compilers and `file` first when run as root.
#   scripts/android-build.sh [--tests] [arm64-v8a] [armeabi-v7a]
# --tests also builds the unit tests of each ABI, against GoogleTest and GoogleMock built
# from /usr/src/googletest for that ABI (Debian's libgtest is host-only).
set -euo pipefail
cd "$(dirname "$0")/.."

readonly size_budget=$((1024 * 1024))
jobs=${JOBS:-$(nproc)}
with_tests=OFF
abis=()
for arg in "$@"; do
  case $arg in
    --tests) with_tests=ON ;;
    arm64-v8a | armeabi-v7a) abis+=("$arg") ;;
    *) echo "usage: $0 [--tests] [arm64-v8a] [armeabi-v7a]" >&2; exit 2 ;;
  esac
done
((${#abis[@]})) || abis=(arm64-v8a armeabi-v7a)
readonly binaries=(quillon quillon-check)
scripts/install-packages.sh android

build_dir_of() {
  case $1 in
    arm64-v8a) echo build-arm64 ;;
    armeabi-v7a) echo build-armv7 ;;
  esac
}

triple_of() {
  case $1 in
    arm64-v8a) echo aarch64-linux-gnu ;;
    armeabi-v7a) echo arm-linux-gnueabihf ;;
  esac
}

# Installs GoogleTest for the target into <build>/googletest-install, once.
# Without result streaming, which needs the name service that a static
# glibc cannot offer.
build_gtest() {
  local toolchain=$1 build=$2
  local prefix=$PWD/$build/googletest-install
  [[ -f $prefix/lib/libgmock.a ]] && return 0
  cmake -S /usr/src/googletest -B "$build/googletest" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_CXX_FLAGS=-DGTEST_CAN_STREAM_RESULTS_=0 >/dev/null
  cmake --build "$build/googletest" -j "$jobs" >/dev/null
  cmake --install "$build/googletest" >/dev/null
}

build_abi() {
  local abi=$1
  local build toolchain
  build=$(build_dir_of "$abi")
  toolchain=$PWD/cmake/toolchain-$abi.cmake
  local test_flags=(-DQUILLON_TESTS=OFF)
  if [[ $with_tests == ON ]]; then
    build_gtest "$toolchain" "$build"
    test_flags=(-DQUILLON_TESTS=ON -DGTest_DIR="$PWD/$build/googletest-install/lib/cmake/GTest")
  fi
  # -O2 rather than CMake's -O3: a tick's work is tiny, and -O3 costs some
  # 32 KiB of the budget.
  cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DQUILLON_WERROR=ON -DQUILLON_STATIC=ON \
    -DQUILLON_BENCH=OFF "${test_flags[@]}" >/dev/null
  if [[ $with_tests == ON ]]; then
    cmake --build "$build" -j "$jobs"
  else
    cmake --build "$build" -j "$jobs" --target "${binaries[@]}"
  fi

  local triple
  triple=$(triple_of "$abi")
  local out=out/android/$abi
  mkdir -p "$out"
  for binary in "${binaries[@]}"; do
    "$triple-strip" --strip-all -R .comment -o "$out/$binary" "$build/$binary"
    check_binary "$abi" "$out/$binary"
  done
}

check_binary() {
  local abi=$1 binary=$2
  local size
  size=$(stat -c %s "$binary")
  # Asked positively, so that a missing `file` fails rather than passes.
  local kind
  kind=$(file -b "$binary")
  if [[ $kind != *"statically linked"* ]]; then
    echo "error: $binary is not statically linked: $kind" >&2
    return 1
  fi
  printf '%s: %s, %d bytes (%d KiB of the %d KiB budget)\n' \
    "$abi" "$binary" "$size" $((size / 1024)) $((size_budget / 1024))
  if ((size > size_budget)); then
    echo "error: $binary exceeds the size budget of $size_budget bytes" >&2
    return 1
  fi
}

for abi in "${abis[@]}"; do
  build_abi "$abi"
done
