#!/usr/bin/env bash
# Packs the module zip dist/quillon-<version>.zip from packaging/, examples/,
# the web page (scripts/stage-webroot.sh) and the binaries that
# scripts/android-build.sh left in out/android/.
# The version is the one CMake took from the top CMakeLists.txt's project()
# when it configured the binaries' build, so the zip cannot disagree with them.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-packages.sh android

abis=(arm64-v8a armeabi-v7a)
stage=out/module

project_version() {
  local cache=$1
  sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$cache"
}

version=$(project_version build-arm64/CMakeCache.txt)
if [[ ! $version =~ ^([0-9]+)\.([0-9]+)\.([0-9]+)$ ]]; then
  echo "error: no version in build-arm64/CMakeCache.txt; run scripts/android-build.sh first" >&2
  exit 1
fi
other=$(project_version build-armv7/CMakeCache.txt)
if [[ $other != "$version" ]]; then
  echo "error: build-armv7 was configured for version '$other', build-arm64 for $version" >&2
  exit 1
fi
# Root managers compare versionCode to offer updates: it must grow with
# every release, which major, minor and patch below 100 each guarantee.
version_code=$((BASH_REMATCH[1] * 10000 + BASH_REMATCH[2] * 100 + BASH_REMATCH[3]))

rm -rf "$stage"
mkdir -p "$stage/examples" dist
sed -e "s/@VERSION@/$version/" -e "s/@VERSION_CODE@/$version_code/" \
  packaging/module.prop.in >"$stage/module.prop"
cp packaging/customize.sh packaging/service.sh packaging/action.sh packaging/uninstall.sh \
  packaging/common.sh packaging/config.toml "$stage/"
cp -r packaging/META-INF "$stage/"
scripts/stage-webroot.sh "$stage/webroot"
cp examples/README.md examples/powercfg.json examples/powercfg.sh "$stage/examples/"
for abi in "${abis[@]}"; do
  mkdir -p "$stage/bin/$abi"
  for binary in quillon quillon-check; do
    cp "out/android/$abi/$binary" "$stage/bin/$abi/$binary"
  done
done
chmod -R u=rwX,go=rX "$stage"
chmod 0755 "$stage/META-INF/com/google/android/update-binary" "$stage"/bin/*/*

# Fixed time stamps and order, so the same tree gives the same zip.
find "$stage" -exec touch -h -d @"${SOURCE_DATE_EPOCH:-315619200}" {} +
zip_path=$PWD/dist/quillon-$version.zip
rm -f "$zip_path"
(cd "$stage" && find . -type f | LC_ALL=C sort | sed 's|^\./||' | zip -X -q -9 "$zip_path" -@)
echo "module: dist/quillon-$version.zip ($(stat -c %s "$zip_path") bytes)"
