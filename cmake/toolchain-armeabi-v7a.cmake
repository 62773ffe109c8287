# Android armeabi-v7a: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-armeabi-v7a.cmake
# Debian's armhf compiler defaults to ARMv7-A, Thumb-2 and VFPv3-D16, which is
# the floor every armeabi-v7a device meets.
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(QUILLON_TRIPLE arm-linux-gnueabihf)
set(QUILLON_QEMU /usr/bin/qemu-arm-static)
include(${CMAKE_CURRENT_LIST_DIR}/android-common.cmake)
