// DCT(A): the forward 2-D DCT of an 8 by 8 block.
#include "block_transform.h"
#include "gateway.h"

using namespace blockdct;

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  const char *refusal = gateway::checkCounts(nlhs, nrhs, 1, "Only one input argument allowed.");
  if (!refusal) refusal = gateway::checkBlockShape(prhs[0], "Input argument must be an 8 by 8 array.");
  if (!refusal) refusal = gateway::checkRealNumeric(prhs[0]);
  if (refusal) {
    mexErrMsgTxt(refusal);
    return;
  }

  plhs[0] = gateway::createOutputLike(prhs[0]);
  double *out = mxGetPr(plhs[0]);
  // A non-double input is converted into the output, which is then transformed in place.
  const double *in = gateway::doubleValues(prhs[0], out, kBlockValues);

  fdctBlock(out, in);
}
