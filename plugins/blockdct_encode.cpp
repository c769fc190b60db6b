// C = blockdct_encode(img, Q): an 8-bit image to the int16 stack of its quantised
// coefficient blocks, in one pass: padding, level shift, DCT and quantisation. Q is one
// 8x8 table for every channel, or 8x8xC, table k for channel k.
// [C, SIZES] = blockdct_encode(img, Q, SUB), SUB '4:2:2' or '4:2:0': a YCbCr image's
// planes, chroma subsampled, as a 1x3 cell {Y, Cb, Cr} of stacks, and the planes' sizes.
#include <cstdint>

#include "codec.h"
#include "gateway.h"

using namespace blockdct;

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  Subsampling s = Subsampling::none;
  const bool subsampled = nrhs == 3;
  const char *refusal = nrhs == 2 || nrhs == 3 ? nullptr : gateway::kEncodeInputs;
  if (!refusal && subsampled) refusal = gateway::readSubsampling(prhs[2], gateway::kEncodeInputs, &s);
  if (!refusal && !subsampled && nlhs != 1) refusal = gateway::kOneOutput;
  if (!refusal && subsampled && nlhs != 1 && nlhs != 2) refusal = gateway::kSubsampledOutputs;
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
    if (s != Subsampling::none && c != 3) refusal = gateway::kSubsamplingChannels;
  }
  if (!refusal && !rules::isTableCount(tables.count, c)) refusal = gateway::kTableCount;
  if (!refusal) refusal = gateway::stackDims(h, w, c, dims, &ndims);
  mxArray *result = nullptr, *sizes = nullptr;
  std::int16_t *planes[3] = {nullptr, nullptr, nullptr};
  StackLayout stacks[3];
  if (!refusal && s == Subsampling::none) refusal = gateway::createArray(mxINT16_CLASS, ndims, dims, &result);
  if (!refusal && s != Subsampling::none)
    refusal = gateway::createPlanes(h, w, s, &result, planes, stacks, nlhs == 2 ? &sizes : nullptr);
  // Where 4:4:4 is asked for two outputs, the sizes are the image's, one row a channel.
  if (!refusal && result && s == Subsampling::none && nlhs == 2) {
    const mwSize sizeDims[2] = {static_cast<mwSize>(c), 2};
    refusal = gateway::createArray(mxDOUBLE_CLASS, 2, sizeDims, &sizes);
    if (refusal) mxDestroyArray(result);
  }
  if (refusal) {
    gateway::refuse("blockdct_encode", refusal);
    return;
  }
  // A host whose failed allocation reports and returns leaves the slot empty.
  if (!result || (nlhs == 2 && !sizes)) return;

  plhs[0] = result;
  const auto *image = static_cast<const std::uint8_t *>(mxGetData(prhs[0]));
  const ImageLayout layout = columnMajorImage(h, w, c);
  if (s == Subsampling::none) {
    encodeImage(static_cast<std::int16_t *>(mxGetData(result)), columnMajorStack(h, w), image, layout, tables.values,
                tables.count);
  } else {
    encodeSubsampled(planes, stacks, image, layout, s, tables.values, tables.count);
  }
  if (nlhs == 2) {
    if (s == Subsampling::none) {
      double *values = gateway::doubleData(sizes);
      for (std::size_t k = 0; k < c; ++k) {
        values[k] = static_cast<double>(h);
        values[k + c] = static_cast<double>(w);
      }
    }
    plhs[1] = sizes;
  }
}
