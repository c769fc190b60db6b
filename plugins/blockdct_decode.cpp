// img = blockdct_decode(C, Q, sz): a stack of quantised coefficient blocks back to the
// uint8 image of size sz, in one pass: dequantising inverse DCT, crop and conversion. Q is
// one 8x8 table for every channel, or 8x8xC, table k for channel k.
// img = blockdct_decode(C, Q, sz, SUB), SUB '4:2:2' or '4:2:0': the 1x3 cell {Y, Cb, Cr}
// of a subsampled image's planes back to its H x W x 3 YCbCr image.
#include <cstdint>
#include <limits>
#include <memory>
#include <new>

#include "codec.h"
#include "gateway.h"

using namespace blockdct;

namespace {

// The subsampled form: C a cell of three planes, sz [H W] or [H W 3].
void decodePlanes(int nlhs, mxArray *plhs[], const mxArray *prhs[], Subsampling s) {
  const char *refusal = nlhs == 1 ? nullptr : gateway::kOneOutput;
  gateway::Tables tables;
  if (!refusal && mxGetClassID(prhs[0]) != mxCELL_CLASS) refusal = gateway::kPlanesNotCell;
  if (!refusal) refusal = gateway::readCodecTables(prhs[1], &tables);
  std::size_t size[3] = {0, 0, 3};
  bool channelsGiven = false;
  if (!refusal) refusal = gateway::readSize(prhs[2], size, &channelsGiven);
  if (!refusal && size[2] != 3) refusal = gateway::kSubsamplingChannels;
  if (!refusal && !rules::isTableCount(tables.count, 3)) refusal = gateway::kTableCount;
  const std::int16_t *coef[3] = {nullptr, nullptr, nullptr};
  StackLayout stacks[3];
  if (!refusal) refusal = gateway::readPlanes(prhs[0], size[0], size[1], s, coef, stacks);
  mwSize dims[3] = {0, 0, 3};
  for (std::size_t i = 0; i < 2 && !refusal; ++i) {
    if (size[i] > static_cast<std::size_t>(std::numeric_limits<mwSize>::max())) refusal = gateway::kTooLarge;
    dims[i] = static_cast<mwSize>(size[i]);
  }
  mxArray *result = nullptr;
  if (!refusal) refusal = gateway::createArray(mxUINT8_CLASS, 3, dims, &result);
  if (refusal) {
    gateway::refuse("blockdct_decode", refusal);
    return;
  }
  if (!result) return;
  plhs[0] = result;
  decodeSubsampled(static_cast<std::uint8_t *>(mxGetData(result)), columnMajorImage(size[0], size[1], 3), coef, stacks,
                   s, tables.values, tables.count);
}

}  // namespace

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  Subsampling s = Subsampling::none;
  const char *refusal = nrhs == 3 || nrhs == 4 ? nullptr : gateway::kDecodeInputs;
  if (!refusal && nrhs == 4) refusal = gateway::readSubsampling(prhs[3], gateway::kDecodeInputs, &s);
  if (!refusal && s != Subsampling::none) {
    decodePlanes(nlhs, plhs, prhs, s);
    return;
  }
  if (!refusal && nlhs != 1) refusal = gateway::kOneOutput;
  if (!refusal && mxGetClassID(prhs[0]) == mxCELL_CLASS) refusal = gateway::kCellNeedsSubsampling;
  if (!refusal) refusal = gateway::checkRealNumeric(prhs[0]);
  gateway::Tables tables;
  if (!refusal) refusal = gateway::readCodecTables(prhs[1], &tables);
  std::size_t size[3] = {0, 0, 1};
  bool channelsGiven = false;
  if (!refusal) refusal = gateway::readSize(prhs[2], size, &channelsGiven);
  mwSize stack[4];
  std::size_t stackNdims = 0;
  // The stack's block count first, then its channels against the image's (or as the
  // image's, when sz has none), then the whole stack's size.
  if (!refusal) refusal = gateway::stackDims(size[0], size[1], 1, stack, &stackNdims);
  if (!refusal) refusal = gateway::checkStack(prhs[0], stack, channelsGiven, &size[2]);
  if (!refusal && !rules::isTableCount(tables.count, size[2])) refusal = gateway::kTableCount;
  if (!refusal) refusal = gateway::stackDims(size[0], size[1], size[2], stack, &stackNdims);
  // The image's dimensions, which a 32-bit mwSize may not hold.
  mwSize dims[3] = {0, 0, 0};
  for (std::size_t i = 0; i < 3 && !refusal; ++i) {
    if (size[i] > static_cast<std::size_t>(std::numeric_limits<mwSize>::max())) refusal = gateway::kTooLarge;
    dims[i] = static_cast<mwSize>(size[i]);
  }
  mxArray *result = nullptr;
  if (!refusal) refusal = gateway::createArray(mxUINT8_CLASS, size[2] == 1 ? 2 : 3, dims, &result);
  // Coefficients of a class other than int16 and double are converted first, as double().
  // Nothing of the inputs is read before the counts have been checked.
  std::unique_ptr<double[]> converted;
  const mxClassID id = refusal ? mxUNKNOWN_CLASS : mxGetClassID(prhs[0]);
  const auto values = refusal ? std::size_t{0} : static_cast<std::size_t>(mxGetNumberOfElements(prhs[0]));
  if (!refusal && result && id != mxINT16_CLASS && id != mxDOUBLE_CLASS && values != 0) {
    converted.reset(new (std::nothrow) double[values]);
    if (!converted) refusal = gateway::kNoMemory;
  }
  if (refusal) {
    gateway::refuse("blockdct_decode", refusal);
    return;
  }
  // A host whose failed allocation reports and returns leaves the slot empty.
  if (!result) return;

  plhs[0] = result;
  auto *image = static_cast<std::uint8_t *>(mxGetData(result));
  const ImageLayout layout = columnMajorImage(size[0], size[1], size[2]);
  const StackLayout blocks = columnMajorStack(size[0], size[1]);
  if (id == mxINT16_CLASS) {
    const auto *coef = static_cast<const std::int16_t *>(mxGetData(prhs[0]));
    decodeImage(image, layout, coef, blocks, tables.values, tables.count);
  } else {
    const double *coef = gateway::doubleValues(prhs[0], converted.get(), values);
    decodeImage(image, layout, coef, blocks, tables.values, tables.count);
  }
}
