// bench_copy(A): a plug-in that only copies its double input into a new array of the
// same size; the host's own floor for a call that returns a fresh array.
#include <cstring>

#include "mex.h"

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  if (nrhs != 1 || nlhs > 1 || !mxIsDouble(prhs[0]) || mxIsComplex(prhs[0])) {
    mexErrMsgTxt("bench_copy takes one real double array and returns one.");
    return;
  }
  plhs[0] =
      mxCreateUninitNumericArray(mxGetNumberOfDimensions(prhs[0]), mxGetDimensions(prhs[0]), mxDOUBLE_CLASS, mxREAL);
  std::memcpy(mxGetPr(plhs[0]), mxGetPr(prhs[0]), mxGetNumberOfElements(prhs[0]) * sizeof(double));
}
