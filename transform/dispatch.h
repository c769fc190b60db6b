// The kernels that compute the transforms, and the run-time choice among them. Every
// kernel gives the same bits on every input; each of the public entry points of
// block_transform.h takes the last kernel in the list below that the build includes and
// the processor can run.
#pragma once

#include <cstddef>

// The kernels, one line each: its Path, its namespace under blockdct::kernels, whether
// the build includes it, and whether this processor can run it. The last two are read in
// dispatch.cpp only, where every line is compiled in every build.
//
// To add a kernel for another instruction set: write kernels_<isa>.cpp, which defines the
// kernel's entry points (kernel.h) on a lane type of its own (lane.h), and add its line
// here. The build compiles that file, with the compiler flag the instruction set needs,
// only where the target has it, and sets BLOCKDCT_HAVE_<ISA> to match. Where a processor
// of the target may lack the instruction set, the last field is a check that compiles
// everywhere, as BLOCKDCT_CPU_HAS_AVX2 in compiler.h does; never a function of the
// kernel's own file, which may use the instructions before it has checked for them.
#define BLOCKDCT_KERNELS(X)      \
  X(Portable, portable, 1, true) \
  X(Avx2, avx2, BLOCKDCT_HAVE_AVX2, BLOCKDCT_CPU_HAS_AVX2())

namespace blockdct::kernels {

#define BLOCKDCT_PATH(path, ns, built, runs) path,
enum class Path { BLOCKDCT_KERNELS(BLOCKDCT_PATH) };
#undef BLOCKDCT_PATH

#define BLOCKDCT_PATH(path, ns, built, runs) Path::path,
inline constexpr Path kAllPaths[] = {BLOCKDCT_KERNELS(BLOCKDCT_PATH)};
#undef BLOCKDCT_PATH

// The kernel's namespace name: "portable", "avx2".
const char *name(Path path);

// True when the build includes the path and this processor can run it.
bool available(Path path);

// The path that the public entry points take on this processor.
Path best();

// The batch transforms of block_transform.h on one path, which must be available.
void fdctBlocks(Path path, double *out, const double *in, std::size_t count);
void idctBlocks(Path path, double *out, const double *coef, const double *table, std::size_t count);
void fdctBlocksRowMajor(Path path, double *out, const double *in, std::size_t count);
void idctBlocksRowMajor(Path path, double *out, const double *coef, const double *table, std::size_t count);

}  // namespace blockdct::kernels
