# Android arm64-v8a: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-arm64-v8a.cmake
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(QUILLON_TRIPLE aarch64-linux-gnu)
set(QUILLON_QEMU /usr/bin/qemu-aarch64-static)
include(${CMAKE_CURRENT_LIST_DIR}/android-common.cmake)
