# Android armeabi-v7a: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-armeabi-v7a.cmake
# Debian's armhf compiler defaults to ARMv7-A, Thumb-2 and VFPv3-D16, which is
# the floor every armeabi-v7a device meets.
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(QUILLON_TRIPLE arm-linux-gnueabihf)
set(QUILLON_QEMU /usr/bin/qemu-arm-static)
# GCC notes that GCC 7.1 changed how some types are passed on ARM; nothing
# here crosses a boundary to code built by an older compiler.
set(QUILLON_EXTRA_CXX_FLAGS "-Wno-psabi")
include(${CMAKE_CURRENT_LIST_DIR}/android-common.cmake)
