#include "block_runs.h"
#include "block_transform.h"
#include "butterflies.h"

namespace blockdct {
namespace {

// True when positions 1..7 of the run are all zero.
bool acIsZero(const Run<Wrap32> &run) {
  for (std::size_t j = 1; j < 8; ++j)
    if (!(run[j] == Wrap32(0))) return false;
  return true;
}

}  // namespace

void idctBlock(Block out, const Block coef, const Block table) {
  Wrap32 c[kBlockValues], q[kBlockValues], w[kBlockValues], s[kBlockValues];
  for (std::size_t k = 0; k < kBlockValues; ++k) {
    c[k] = lowSigned16(Wrap32(truncToInt(coef[k])));
    q[k] = Wrap32(truncToInt(table[k]));
  }

  // Rows first, then columns, the opposite of the forward order.
  for (int p = 0; p < 8; ++p) {
    const Run<Wrap32> cr = loadRun(c, strided(p)), qr = loadRun(q, strided(p));
    Run<Wrap32> x;
    for (std::size_t j = 0; j < 8; ++j) x[j] = cr[j] * qr[j];
    // The shortcut tests the coefficients, not their products with the table.
    if (acIsZero(cr))
      x.fill(idctPass1Flat(x[0]));
    else
      x = idctPass1(x);
    storeRun(w, strided(p), x);
  }
  for (int u = 0; u < 8; ++u) {
    Run<Wrap32> y = loadRun(w, contiguous(u));
    if (acIsZero(y))
      y.fill(idctPass2Flat(y[0]));
    else
      y = idctPass2(y);
    storeRun(s, contiguous(u), y);
  }

  for (std::size_t k = 0; k < kBlockValues; ++k) out[k] = s[k].value();
}

}  // namespace blockdct
