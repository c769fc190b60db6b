// IDCT(C, Q): the dequantising inverse 2-D DCT of an 8 by 8 block of coefficients.
#include "block_transform.h"
#include "gateway.h"

using namespace blockdct;

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  const char *refusal = gateway::checkCounts(nlhs, nrhs, 2, "Two input arguments allowed.");
  if (!refusal) refusal = gateway::checkBlockShape(prhs[0], "Input argument must be 8 by 8 array.");
  if (!refusal) refusal = gateway::checkRealNumeric(prhs[0]);
  if (!refusal) refusal = gateway::checkTable(prhs[1]);
  if (refusal) {
    mexErrMsgTxt(refusal);
    return;
  }

  plhs[0] = gateway::createOutputLike(prhs[0]);
  double *out = mxGetPr(plhs[0]);
  // Non-double coefficients are converted into the output; a table into local storage.
  double tableScratch[kBlockValues];
  const double *coef = gateway::doubleValues(prhs[0], out, kBlockValues);
  const double *table = gateway::doubleValues(prhs[1], tableScratch, kBlockValues);

  idctBlock(out, coef, table);
}
