#!/usr/bin/env bash
# The Android part of CI, run after the host's `make check`: both static
# release binaries within their size budget, the arm64 unit tests under
# qemu-user, the module zip and its tests, and the end-to-end scenarios
# against the shipped arm64 daemon under qemu-user. The host-side tests come
# from the host build of `make check` (./build), not from one of their own.
# The emulator is always named on the command line; nothing relies on
# binfmt_misc.
set -euo pipefail
cd "$(dirname "$0")/.."

readonly qemu=/usr/bin/qemu-aarch64-static
jobs=$(nproc)

scripts/install-packages.sh build android android-tests

step() { printf '\n== %s\n' "$*"; }

step "static release binaries"
scripts/android-build.sh --tests arm64-v8a
scripts/android-build.sh armeabi-v7a

step "arm64 unit tests under $qemu"
# The toolchain file makes ctest run every test program through the
# emulator. The end-to-end scenarios start the daemon themselves, which an
# emulated test cannot do without binfmt_misc: they run host-side below.
unit=build-arm64/android-unit
mkdir -p "$unit"
: >"$unit/CTestTestfile.cmake"
for dir in build-arm64/tests/*/; do
  name=$(basename "$dir")
  [[ $name == e2e || ! -f $dir/CTestTestfile.cmake ]] && continue
  echo "subdirs(\"$PWD/$dir\")" >>"$unit/CTestTestfile.cmake"
done
# qemu-user runs the CLONE_VM|CLONE_VFORK child of posix_spawn as a plain
# fork, so a failed exec never reaches the caller: posix_spawnp reports
# success. These tests check exactly that report, and run natively in
# `make check`; on a device the kernel reports it as on the host. (ctest
# names a parameterised case with its parameter after a space.)
qemu_blind=(RunTool.MissingProgramIsAnError ProfileScript.NoShellOnPathIsTheSystemError
  e2e.E2e/StartupFailureTest.ExitsWithItsLineAtItsStep/shell_missing
  e2e.E2eTest.DumpsysMissingEndsTheFirstTickBeforeItsPublication)
exclude=$(IFS='|' && echo "${qemu_blind[*]//./\\.}")
ctest --test-dir "$unit" --output-on-failure -j "$jobs" --no-tests=error -E "^($exclude)( |\$)"

step "module zip"
scripts/make-module-zip.sh
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-arm64/CMakeCache.txt)
zip=$PWD/dist/quillon-$version.zip

step "host-side tests of what ships"
cmake -S . -B build -G Ninja -DQUILLON_WERROR=ON >/dev/null
cmake --build build -j "$jobs" --target tests/packaging/all tests/e2e/all
QUILLON_MODULE_ZIP=$zip ctest --test-dir build/tests/packaging --output-on-failure -j "$jobs" \
  --no-tests=error
# At real speed: the time-dividing shim cannot be preloaded into a static
# binary, nor under the emulator.
QUILLON_E2E_BINARY=$PWD/out/android/arm64-v8a/quillon QUILLON_E2E_EMULATOR=$qemu \
  ctest --test-dir build/tests/e2e --output-on-failure -j "$jobs" -E "^($exclude)( |\$)"
