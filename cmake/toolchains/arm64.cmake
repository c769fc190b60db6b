# 64-bit ARM Linux with Debian's cross compiler; the programs run under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The programs are linked statically, so that they carry the cross compiler's own C and C++
# runtimes and load nothing at run time. A dynamic program runs the sysroot's loader under
# qemu -L, which serves a path from the sysroot only where the sysroot has it; the loader
# looks in the multiarch folders (/lib/aarch64-linux-gnu) first, which the sysroot lacks,
# so where Debian's arm64 packages are installed (libc6:arm64) it takes the machine's C
# library with the sysroot's loader, and a program that starts threads can spin for ever.
# A library path for qemu's guest (-E LD_LIBRARY_PATH) would mend that search, but leave
# the loader's cache and any library the sysroot lacks to the machine.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64-static)
