# Android arm64-v8a: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-arm64-v8a.cmake
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(QUILLON_TRIPLE aarch64-linux-gnu)
set(QUILLON_QEMU /usr/bin/qemu-aarch64-static)
# Segments aligned for 16 KiB pages run on both 4 KiB and 16 KiB page kernels,
# and the default of 64 KiB pads the static binary by some 32 KiB for RELRO.
set(QUILLON_EXTRA_LINK_FLAGS "-Wl,-z,max-page-size=16384")
include(${CMAKE_CURRENT_LIST_DIR}/android-common.cmake)
