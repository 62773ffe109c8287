# Shared by the two Android toolchain files, which set QUILLON_TRIPLE and
# CMAKE_SYSTEM_PROCESSOR first.
#
# Android's own C library is not available here, so the binaries carry
# Debian's glibc and libstdc++ statically: on the device they need nothing but
# the kernel. The daemon uses no name service and no locale, so static glibc
# loses nothing it relies on.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${QUILLON_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${QUILLON_TRIPLE}-g++)
set(CMAKE_STRIP ${QUILLON_TRIPLE}-strip)

set(CMAKE_FIND_ROOT_PATH /usr/${QUILLON_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Sections per function and object let the linker drop what static glibc and
# libstdc++ pull in but nothing calls; that is most of the size budget.
set(CMAKE_C_FLAGS_INIT "-ffunction-sections -fdata-sections")
set(CMAKE_CXX_FLAGS_INIT "-ffunction-sections -fdata-sections ${QUILLON_EXTRA_CXX_FLAGS}")
# Every executable is static, the tests included, so they run against the
# same C library as the daemon and the emulator needs no target sysroot.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--gc-sections ${QUILLON_EXTRA_LINK_FLAGS}")

# Called explicitly: ctest and gtest_discover_tests prefix every run of a
# target program with it, and nothing depends on binfmt_misc registration.
# -L only matters should a dynamic program slip through.
set(CMAKE_CROSSCOMPILING_EMULATOR ${QUILLON_QEMU} -L /usr/${QUILLON_TRIPLE})
