// Compiles only where the host's MEX interface has mxCreateUninitNumericArray.
#include "mex.h"

mxArray *blockdctProbeUninitArray(const mwSize *dims) {
  return mxCreateUninitNumericArray(2, dims, mxDOUBLE_CLASS, mxREAL);
}
