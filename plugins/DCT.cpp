// DCT(A): the forward 2-D DCT of an 8 by 8 block, or of each block of an 8x8xN stack.
#include "block_transform.h"
#include "gateway.h"

using namespace blockdct;

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  std::size_t blocks = 0;
  const char *refusal = gateway::checkCounts(nlhs, nrhs, 1, gateway::kOneInput);
  if (!refusal) refusal = gateway::checkBlockShape(prhs[0], gateway::kDctShape);
  if (!refusal) refusal = gateway::checkRealNumeric(prhs[0]);
  if (!refusal) refusal = gateway::countBlocks(prhs[0], &blocks);
  mxArray *result = nullptr;
  if (!refusal) refusal = gateway::createOutputLike(prhs[0], &result);
  if (refusal) {
    gateway::refuse("DCT", refusal);
    return;
  }
  // A host whose failed allocation reports and returns leaves the slot empty.
  if (!result) return;

  plhs[0] = result;
  double *out = gateway::doubleData(result);
  // A non-double input is converted into the output, which is then transformed in place.
  const double *in = gateway::doubleValues(prhs[0], out, blocks * kBlockValues);

  fdctBlocks(out, in, blocks);
}
