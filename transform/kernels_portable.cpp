#include "block_transform.h"
#include "kernels.h"

namespace blockdct::kernels::portable {

void fdctBlocks(double *out, const double *in, std::size_t count) {
  for (std::size_t b = 0; b < count; ++b) fdctBlock(out + b * kBlockValues, in + b * kBlockValues);
}

void idctBlocks(double *out, const double *coef, const double *table, std::size_t count) {
  // Truncated once, and before the first block's output, which may be the table itself.
  const TableWords q = truncTable(table);
  for (std::size_t b = 0; b < count; ++b) idctBlock(out + b * kBlockValues, coef + b * kBlockValues, q);
}

}  // namespace blockdct::kernels::portable
