#include "block_transform.h"
#include "block_runs.h"
#include "butterflies.h"

namespace blockdct {

void fdctBlock(Block out, const Block in) {
  Wrap32 w[kBlockValues];
  for (std::size_t k = 0; k < kBlockValues; ++k) w[k] = Wrap32(truncToInt(in[k]));

  // Columns first, then rows: each pass rounds, so the order is part of the result.
  for (int u = 0; u < 8; ++u) storeRun(w, contiguous(u), fdctPass1(loadRun(w, contiguous(u))));
  for (int p = 0; p < 8; ++p) storeRun(w, strided(p), fdctPass2(loadRun(w, strided(p))));

  for (std::size_t k = 0; k < kBlockValues; ++k) out[k] = w[k].value();
}

}  // namespace blockdct
