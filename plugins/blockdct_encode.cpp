// C = blockdct_encode(img, Q): an 8-bit image to the int16 stack of its quantised
// coefficient blocks, in one pass: padding, level shift, DCT and quantisation. Q is one
// 8x8 table for every channel, or 8x8xC, table k for channel k.
#include <cstdint>

#include "codec.h"
#include "gateway.h"

using namespace blockdct;

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  const char *refusal = gateway::checkCounts(nlhs, nrhs, 2, gateway::kTwoInputs);
  if (!refusal && mxGetClassID(prhs[0]) != mxUINT8_CLASS) refusal = gateway::kNotUint8;
  if (!refusal && (mxIsComplex(prhs[0]) || mxIsSparse(prhs[0]) || mxGetNumberOfDimensions(prhs[0]) > 3))
    refusal = gateway::kBadImage;
  gateway::Tables tables;
  if (!refusal) refusal = gateway::readCodecTables(prhs[1], &tables);
  std::size_t h = 0, w = 0, c = 1, ndims = 0;
  mwSize dims[4];
  if (!refusal) {
    const mwSize *imageDims = mxGetDimensions(prhs[0]);
    h = static_cast<std::size_t>(imageDims[0]);
    w = static_cast<std::size_t>(imageDims[1]);
    if (mxGetNumberOfDimensions(prhs[0]) == 3) c = static_cast<std::size_t>(imageDims[2]);
    if (!rules::isTableCount(tables.count, c)) refusal = gateway::kTableCount;
  }
  if (!refusal) refusal = gateway::stackDims(h, w, c, dims, &ndims);
  mxArray *result = nullptr;
  if (!refusal) refusal = gateway::createArray(mxINT16_CLASS, ndims, dims, &result);
  if (refusal) {
    gateway::refuse("blockdct_encode", refusal);
    return;
  }
  // A host whose failed allocation reports and returns leaves the slot empty.
  if (!result) return;

  plhs[0] = result;
  encodeImage(static_cast<std::int16_t *>(mxGetData(result)), columnMajorStack(h, w),
              static_cast<const std::uint8_t *>(mxGetData(prhs[0])), columnMajorImage(h, w, c), tables.values,
              tables.count);
}
