# 32-bit x86 Linux with the native g++ and -m32; the programs run on the build machine.
#
# Debian's gcc-multilib conflicts with the aarch64 cross compiler, so the 32-bit runtime
# comes from g++-12-multilib, which does not. The one thing that only gcc-multilib adds
# is the /usr/include/asm link to the kernel headers, which are the same for both word
# sizes: they are searched last from their own folder instead.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_C_FLAGS_INIT "-m32 -idirafter /usr/include/x86_64-linux-gnu")
set(CMAKE_CXX_FLAGS_INIT "-m32 -idirafter /usr/include/x86_64-linux-gnu")
# The programs are linked statically, as the arm64 target's are (see arm64.cmake): what
# runs is the 32-bit runtime they were linked with, whichever 32-bit libraries (lib32* or
# multiarch :i386) the machine also has.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32 -static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT -m32)
set(CMAKE_MODULE_LINKER_FLAGS_INIT -m32)
# Packages are looked for among the 32-bit libraries only.
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
