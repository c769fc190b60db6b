// Run-time choice of kernel. The choice is read from the processor on every batch call:
// there is no state to set up or to share between threads.
#include "block_transform.h"
#include "kernels.h"

namespace blockdct {
namespace kernels {

const char *name(Path path) { return path == Path::Avx2 ? "avx2" : "portable"; }

bool available(Path path) {
  switch (path) {
    case Path::Portable: return true;
    case Path::Avx2:
#if BLOCKDCT_HAVE_AVX2
      return BLOCKDCT_CPU_HAS_AVX2();
#else
      return false;
#endif
  }
  return false;
}

Path best() { return available(Path::Avx2) ? Path::Avx2 : Path::Portable; }

void fdctBlocks(Path path, double *out, const double *in, std::size_t count) {
#if BLOCKDCT_HAVE_AVX2
  if (path == Path::Avx2) return avx2::fdctBlocks(out, in, count);
#endif
  (void)path;
  portable::fdctBlocks(out, in, count);
}

void idctBlocks(Path path, double *out, const double *coef, const double *table, std::size_t count) {
#if BLOCKDCT_HAVE_AVX2
  if (path == Path::Avx2) return avx2::idctBlocks(out, coef, table, count);
#endif
  (void)path;
  portable::idctBlocks(out, coef, table, count);
}

}  // namespace kernels

void fdctBlocks(double *out, const double *in, std::size_t count) {
  kernels::fdctBlocks(kernels::best(), out, in, count);
}

void idctBlocks(double *out, const double *coef, const double *table, std::size_t count) {
  kernels::idctBlocks(kernels::best(), out, coef, table, count);
}

}  // namespace blockdct
