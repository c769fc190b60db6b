// The public entry points: each takes the best kernel for this processor, a single
// block as a batch of one.
#include "block_transform.h"

#include "dispatch.h"

namespace blockdct {

void fdctBlock(Block out, const Block in) { kernels::best().fdctBlocks(out, in, 1); }

void idctBlock(Block out, const Block coef, const Block table) { kernels::best().idctBlocks(out, coef, table, 1); }

void fdctBlocks(double *out, const double *in, std::size_t count) { kernels::best().fdctBlocks(out, in, count); }

void idctBlocks(double *out, const double *coef, const double *table, std::size_t count) {
  kernels::best().idctBlocks(out, coef, table, count);
}

void fdctBlocksRowMajor(double *out, const double *in, std::size_t count) {
  kernels::best().fdctBlocksRowMajor(out, in, count);
}

void idctBlocksRowMajor(double *out, const double *coef, const double *table, std::size_t count) {
  kernels::best().idctBlocksRowMajor(out, coef, table, count);
}

}  // namespace blockdct
