// The public entry points: each takes the best kernel for this processor, a single
// block as a batch of one.
#include "block_transform.h"

#include "dispatch.h"

namespace blockdct {

void fdctBlock(Block out, const Block in) { kernels::fdctBlocks(kernels::best(), out, in, 1); }

void idctBlock(Block out, const Block coef, const Block table) {
  kernels::idctBlocks(kernels::best(), out, coef, table, 1);
}

void fdctBlocks(double *out, const double *in, std::size_t count) {
  kernels::fdctBlocks(kernels::best(), out, in, count);
}

void idctBlocks(double *out, const double *coef, const double *table, std::size_t count) {
  kernels::idctBlocks(kernels::best(), out, coef, table, count);
}

void fdctBlocksRowMajor(double *out, const double *in, std::size_t count) {
  kernels::fdctBlocksRowMajor(kernels::best(), out, in, count);
}

void idctBlocksRowMajor(double *out, const double *coef, const double *table, std::size_t count) {
  kernels::idctBlocksRowMajor(kernels::best(), out, coef, table, count);
}

}  // namespace blockdct
