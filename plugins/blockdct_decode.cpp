// img = blockdct_decode(C, Q, sz): a stack of quantised coefficient blocks back to the
// uint8 image of size sz, in one pass: dequantising inverse DCT, crop and conversion. Q is
// one 8x8 table for every channel, or 8x8xC, table k for channel k.
#include <cstdint>
#include <limits>
#include <memory>
#include <new>

#include "codec.h"
#include "gateway.h"

using namespace blockdct;

namespace {

// sz as H, W and C (C when given; otherwise *given stays false): two or three whole
// numbers, of a numeric class (true is not a size).
const char *readSize(const mxArray *a, std::size_t size[3], bool *given) {
  if (gateway::checkRealNumeric(a) || mxIsLogical(a)) return gateway::kBadSize;
  const auto count = static_cast<std::size_t>(mxGetNumberOfElements(a));
  if (count != 2 && count != 3) return gateway::kBadSize;
  double scratch[3];
  const double *values = gateway::doubleValues(a, scratch, count);
  const char *refusal = nullptr;
  for (std::size_t i = 0; i < count; ++i) {
    switch (rules::sizeValue(values[i], &size[i])) {
      case rules::SizeValue::NotWhole: return gateway::kBadSize;
      // A later value that is no size at all is still the one reported.
      case rules::SizeValue::TooLarge: refusal = gateway::kTooLarge; break;
      case rules::SizeValue::Whole: break;
    }
  }
  *given = count == 3;
  return refusal;
}

// The stack's block count and channel count must be those of the image.
const char *checkStack(const mxArray *a, const mwSize *want, bool channelsGiven, std::size_t *channels) {
  const auto ndims = static_cast<std::size_t>(mxGetNumberOfDimensions(a));
  const mwSize *dims = mxGetDimensions(a);
  if (ndims > 4 || dims[0] != 8 || dims[1] != 8) return gateway::kBadStack;
  const std::size_t blocks = ndims > 2 ? static_cast<std::size_t>(dims[2]) : 1;
  const std::size_t stackChannels = ndims > 3 ? static_cast<std::size_t>(dims[3]) : 1;
  if (blocks != static_cast<std::size_t>(want[2])) return gateway::kBadStack;
  if (channelsGiven && stackChannels != *channels) return gateway::kBadStack;
  *channels = stackChannels;
  return nullptr;
}

}  // namespace

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  const char *refusal = gateway::checkCounts(nlhs, nrhs, 3, gateway::kThreeInputs);
  if (!refusal) refusal = gateway::checkRealNumeric(prhs[0]);
  gateway::Tables tables;
  if (!refusal) refusal = gateway::readCodecTables(prhs[1], &tables);
  std::size_t size[3] = {0, 0, 1};
  bool channelsGiven = false;
  if (!refusal) refusal = readSize(prhs[2], size, &channelsGiven);
  mwSize stack[4];
  std::size_t stackNdims = 0;
  // The stack's block count first, then its channels against the image's (or as the
  // image's, when sz has none), then the whole stack's size.
  if (!refusal) refusal = gateway::stackDims(size[0], size[1], 1, stack, &stackNdims);
  if (!refusal) refusal = checkStack(prhs[0], stack, channelsGiven, &size[2]);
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
