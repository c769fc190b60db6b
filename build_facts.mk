# What the library and the plug-ins are built from, stated once. Every build reads this
# file: CMake (cmake/BuildFacts.cmake), the Octave package's Makefile and blockdct_build for
# MATLAB and Octave. The MATLAB page's build by hand (docs/matlab.md) cannot read it, and
# tests/build_facts_test.sh fails when that page or a build says otherwise. Paths are
# relative to the repository root; each value is a
# space-separated list on one line.

# The host-free library: the kernels, one file each, the dispatch and the public entry
# points of the transforms. Every build compiles each source with the same flags: a kernel
# for an instruction set switches it on for its own functions, where the compiler can
# (transform/compiler.h), so no build names an instruction set. Every build takes
# BLOCKDCT_PORTABLE_ONLY=1 (CMake: -DBLOCKDCT_PORTABLE_ONLY=ON) to leave out every kernel
# but the portable one, and passes it to each source as the definition of that name.
LIBRARY_SOURCES := transform/block_transform.cpp transform/dispatch.cpp transform/kernels_portable.cpp transform/kernels_avx2.cpp transform/kernels_avx512.cpp
# The codec layer above the transforms, between images and coefficient stacks.
CODEC_SOURCES := transform/codec.cpp transform/subsample.cpp transform/recompress.cpp

# The plug-ins: plugins/<name>.cpp, with its help in plugins/<name>.m.
GATEWAYS := DCT IDCT blockdct_encode blockdct_decode blockdct_recompress
# The plug-ins' include folders, one per layer from the bottom: the library, the front ends'
# sentences (messages/, headers only) and the gateways' shared checks.
INCLUDE_DIRS := transform messages plugins

# The Python extension module blockdct._ext (python/CMakeLists.txt), built on the library.
PYTHON_SOURCES := python/src/arrays.cpp python/src/transforms.cpp python/src/codec.cpp python/src/subsampled.cpp python/src/module.cpp

# The language standard, C++17: -std=c++17 for GCC and clang, /std:c++17 for MSVC.
CXX_STANDARD := 17

# The host probe: this file compiles only against a host that has
# mxCreateUninitNumericArray (Octave before 7 has not). Where it does not, the gateways are
# built with BLOCKDCT_HAVE_UNINIT_ARRAY=0 and create their output zero-filled.
UNINIT_ARRAY_PROBE := tools/probes/uninit_array.cpp
