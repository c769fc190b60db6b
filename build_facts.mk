# What the library and the plug-ins are built from, stated once. Every build reads this
# file: CMake (cmake/BuildFacts.cmake), the Octave package's Makefile, blockdct_build for
# MATLAB and Octave, and the README's build by hand; tests/build_facts_test.sh fails when
# one of them says otherwise. Paths are relative to the repository root; each value is a
# space-separated list on one line.

# The host-free library: the portable kernels, the dispatch, the public entry points and
# the codec layer above them.
LIBRARY_SOURCES := transform/block_transform.cpp transform/dispatch.cpp transform/kernels_portable.cpp transform/codec.cpp

# The AVX2 kernel, the only code built with AVX2_FLAG. It is built on x86 processors (named
# as CMake, uname -m and MATLAB's computer('arch') name them) by GCC and clang, MinGW-w64
# and Xcode's included; MSVC builds the portable kernel alone. Every library source is then
# compiled with BLOCKDCT_HAVE_AVX2=1, so that the dispatch may choose it.
AVX2_SOURCES := transform/kernels_avx2.cpp
AVX2_FLAG := -mavx2
AVX2_PROCESSORS := x86_64 amd64 AMD64 i386 i486 i586 i686 x86 glnxa64 maci64 win64

# The plug-ins: plugins/<name>.cpp, with its help in plugins/<name>.m.
GATEWAYS := DCT IDCT blockdct_encode blockdct_decode
INCLUDE_DIRS := transform plugins

# The Python extension module blockdct._ext (python/CMakeLists.txt), built on the library.
PYTHON_SOURCES := python/src/arrays.cpp python/src/transforms.cpp python/src/codec.cpp python/src/module.cpp

# The language standard, C++17: -std=c++17 for GCC and clang, /std:c++17 for MSVC.
CXX_STANDARD := 17

# The host probe: this file compiles only against a host that has
# mxCreateUninitNumericArray (Octave before 7 has not). Where it does not, the gateways are
# built with BLOCKDCT_HAVE_UNINIT_ARRAY=0 and create their output zero-filled.
UNINIT_ARRAY_PROBE := plugins/probe_uninit_array.cpp
