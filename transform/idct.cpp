#include "block_runs.h"
#include "block_transform.h"
#include "butterflies.h"
#include "kernels.h"

namespace blockdct {
namespace {

// True when positions 1..7 of the run are all zero.
bool acIsZero(const Run<Wrap32> &run) {
  for (std::size_t j = 1; j < 8; ++j)
    if (!(run[j] == Wrap32(0))) return false;
  return true;
}

}  // namespace

namespace kernels::portable {

TableWords truncTable(const double *table) {
  TableWords q;
  for (std::size_t k = 0; k < kBlockValues; ++k) q[k] = Wrap32(truncToInt(table[k]));
  return q;
}

void idctBlock(double *out, const double *coef, const TableWords &q) {
  Wrap32 c[kBlockValues], w[kBlockValues], s[kBlockValues];
  for (std::size_t k = 0; k < kBlockValues; ++k) c[k] = lowSigned16(Wrap32(truncToInt(coef[k])));

  // Rows first, then columns, the opposite of the forward order.
  for (int p = 0; p < 8; ++p) {
    const Run<Wrap32> cr = loadRun(c, strided(p)), qr = loadRun(q.data(), strided(p));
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

}  // namespace kernels::portable

// The table is read whole before any output is written, so the output may be the table.
void idctBlock(Block out, const Block coef, const Block table) {
  kernels::portable::idctBlock(out, coef, kernels::portable::truncTable(table));
}

}  // namespace blockdct
