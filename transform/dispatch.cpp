// Run-time choice of kernel. The choice is read from the processor on every call: there
// is no state to set up or to share between threads.
#include "dispatch.h"

#include "compiler.h"
#include "kernel.h"

// A build that says nothing of a kernel's switch leaves the kernel out.
#ifndef BLOCKDCT_HAVE_AVX2
#define BLOCKDCT_HAVE_AVX2 0
#endif

#define BLOCKDCT_DECLARE(path, ns, built, runs) BLOCKDCT_DECLARE_KERNEL(ns)
BLOCKDCT_KERNELS(BLOCKDCT_DECLARE)
#undef BLOCKDCT_DECLARE

// Each kernel that the build leaves out stands in a discarded statement below, so that
// nothing refers to it.
#define BLOCKDCT_ON_PATH(p, built, statement) \
  if constexpr ((built) != 0) {               \
    if (path == Path::p) statement;           \
  }

namespace blockdct::kernels {

const char *name(Path path) {
#define BLOCKDCT_NAME(p, ns, built, runs) \
  if (path == Path::p) return #ns;
  BLOCKDCT_KERNELS(BLOCKDCT_NAME)
#undef BLOCKDCT_NAME
  return "unknown";
}

bool available(Path path) {
#define BLOCKDCT_AVAILABLE(p, ns, built, runs) BLOCKDCT_ON_PATH(p, built, return runs)
  BLOCKDCT_KERNELS(BLOCKDCT_AVAILABLE)
#undef BLOCKDCT_AVAILABLE
  return false;
}

// The last of the list that can run.
Path best() {
  Path chosen = Path::Portable;
  for (Path path : kAllPaths)
    if (available(path)) chosen = path;
  return chosen;
}

// A path that the build leaves out falls back to the portable kernel.
void fdctBlocks(Path path, double *out, const double *in, std::size_t count) {
#define BLOCKDCT_CALL(p, ns, built, runs) BLOCKDCT_ON_PATH(p, built, return ns::fdctBlocks(out, in, count))
  BLOCKDCT_KERNELS(BLOCKDCT_CALL)
#undef BLOCKDCT_CALL
  portable::fdctBlocks(out, in, count);
}

void idctBlocks(Path path, double *out, const double *coef, const double *table, std::size_t count) {
#define BLOCKDCT_CALL(p, ns, built, runs) \
  BLOCKDCT_ON_PATH(p, built, return ns::idctBlocks(out, coef, table, count))
  BLOCKDCT_KERNELS(BLOCKDCT_CALL)
#undef BLOCKDCT_CALL
  portable::idctBlocks(out, coef, table, count);
}

void fdctBlocksRowMajor(Path path, double *out, const double *in, std::size_t count) {
#define BLOCKDCT_CALL(p, ns, built, runs) \
  BLOCKDCT_ON_PATH(p, built, return ns::fdctBlocksRowMajor(out, in, count))
  BLOCKDCT_KERNELS(BLOCKDCT_CALL)
#undef BLOCKDCT_CALL
  portable::fdctBlocksRowMajor(out, in, count);
}

void idctBlocksRowMajor(Path path, double *out, const double *coef, const double *table, std::size_t count) {
#define BLOCKDCT_CALL(p, ns, built, runs) \
  BLOCKDCT_ON_PATH(p, built, return ns::idctBlocksRowMajor(out, coef, table, count))
  BLOCKDCT_KERNELS(BLOCKDCT_CALL)
#undef BLOCKDCT_CALL
  portable::idctBlocksRowMajor(out, coef, table, count);
}

}  // namespace blockdct::kernels
