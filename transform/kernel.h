// The interface of a kernel: a table of its entry points, defined in the kernel's own file
// (kernels_<name>.cpp) as blockdct::kernels::<name>. Each entry point has the contract of
// its namesake in block_transform.h: bit for bit the rules of fixed_point.h and
// butterflies.h, on every input, the output either the input itself or not overlapping
// it, and for the inverse also the table itself. The dispatch (dispatch.h) lists the
// kernels and chooses among them.
#pragma once

#include <cstddef>

namespace blockdct::kernels {

struct Kernel {
  // The kernel's name: "portable", "avx2".
  const char *name;
  // True when this processor can run the kernel; null when the build leaves it out. A
  // check that compiles everywhere, never a function that may use the kernel's
  // instructions before it has checked for them.
  bool (*runs)();
  void (*fdctBlocks)(double *out, const double *in, std::size_t count);
  void (*idctBlocks)(double *out, const double *coef, const double *table, std::size_t count);
  void (*fdctBlocksRowMajor)(double *out, const double *in, std::size_t count);
  void (*idctBlocksRowMajor)(double *out, const double *coef, const double *table, std::size_t count);
};

}  // namespace blockdct::kernels
