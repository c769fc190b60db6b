// IDCT(C, Q): the dequantising inverse 2-D DCT of an 8 by 8 block of coefficients, or of
// each block of an 8x8xN stack, with one quantisation table; or of each channel of an
// 8x8xNxK stack with an 8x8xK table, page k for channel k.
#include "block_transform.h"
#include "gateway.h"

using namespace blockdct;

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  std::size_t blocks = 0, pages = 1;
  const char *refusal = gateway::checkCounts(nlhs, nrhs, 2, gateway::kTwoInputs);
  if (!refusal) refusal = gateway::checkBlockShape(prhs[0], gateway::kIdctShape);
  if (!refusal) refusal = gateway::checkRealNumeric(prhs[0]);
  if (!refusal) refusal = gateway::checkTable(prhs[1]);
  if (!refusal) refusal = gateway::tablePages(prhs[0], prhs[1], &pages);
  if (!refusal) refusal = gateway::countBlocks(prhs[0], &blocks);
  mxArray *result = nullptr;
  if (!refusal) refusal = gateway::createOutputLike(prhs[0], &result);
  if (refusal) {
    gateway::refuse("IDCT", refusal);
    return;
  }
  // A host whose failed allocation reports and returns leaves the slot empty.
  if (!result) return;

  plhs[0] = result;
  double *out = gateway::doubleData(result);
  // Non-double coefficients are converted into the output; a table page into local storage.
  const double *coef = gateway::doubleValues(prhs[0], out, blocks * kBlockValues);
  // Channel k of n blocks is blocks k*n .. k*n + n - 1, transformed with page k.
  const std::size_t perPage = blocks / pages;
  for (std::size_t k = 0; k < pages && perPage != 0; ++k) {
    double tableScratch[kBlockValues];
    const double *table = gateway::doubleValues(prhs[1], tableScratch, kBlockValues, k * kBlockValues);
    const std::size_t first = k * perPage * kBlockValues;
    idctBlocks(out + first, coef + first, table, perPage);
  }
}
