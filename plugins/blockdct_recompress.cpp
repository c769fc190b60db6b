// E2 = blockdct_recompress(E1, Q1, Q2, sz): the int16 coefficient stack of an image of
// size sz, quantised with Q1, decoded and encoded again with Q2, a tile at a time: equal,
// bit for bit, to blockdct_encode(blockdct_decode(E1, Q1, sz), Q2). With a fifth input,
// '4:2:2' or '4:2:0', E1 is the 1x3 cell {Y, Cb, Cr} of a subsampled image's planes, and
// so is E2.
#include <cstdint>
#include <limits>

#include "gateway.h"
#include "recompress.h"

using namespace blockdct;

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  Subsampling s = Subsampling::none;
  const char *refusal = nrhs == 4 || nrhs == 5 ? nullptr : gateway::kRecompressInputs;
  if (!refusal && nrhs == 5) refusal = gateway::readSubsampling(prhs[4], gateway::kRecompressInputs, &s);
  if (!refusal && nlhs != 1) refusal = gateway::kOneOutput;
  const bool planes = s != Subsampling::none;
  if (!refusal && planes && mxGetClassID(prhs[0]) != mxCELL_CLASS) refusal = gateway::kPlanesNotCell;
  if (!refusal && !planes && mxGetClassID(prhs[0]) == mxCELL_CLASS) refusal = gateway::kCellNeedsSubsampling;
  if (!refusal && !planes) refusal = gateway::checkRealNumeric(prhs[0]);
  if (!refusal && !planes && mxGetClassID(prhs[0]) != mxINT16_CLASS) refusal = gateway::kNotInt16;
  gateway::Tables tables1, tables2;
  if (!refusal) refusal = gateway::readCodecTables(prhs[1], &tables1);
  if (!refusal) refusal = gateway::readCodecTables(prhs[2], &tables2);
  std::size_t size[3] = {0, 0, planes ? std::size_t{3} : std::size_t{1}};
  bool channelsGiven = false;
  if (!refusal) refusal = gateway::readSize(prhs[3], size, &channelsGiven);
  mwSize stack[4];
  std::size_t stackNdims = 0;
  if (!refusal && planes && size[2] != 3) refusal = gateway::kSubsamplingChannels;
  if (!refusal && !planes) {
    // As blockdct_decode: the block count, then the channels, then the whole stack's size.
    refusal = gateway::stackDims(size[0], size[1], 1, stack, &stackNdims);
    if (!refusal) refusal = gateway::checkStack(prhs[0], stack, channelsGiven, &size[2]);
    if (!refusal) refusal = gateway::stackDims(size[0], size[1], size[2], stack, &stackNdims);
  }
  if (!refusal && !(rules::isTableCount(tables1.count, size[2]) && rules::isTableCount(tables2.count, size[2])))
    refusal = gateway::kTableCount;
  const std::int16_t *in[3] = {nullptr, nullptr, nullptr};
  std::int16_t *out[3] = {nullptr, nullptr, nullptr};
  StackLayout inStacks[3], outStacks[3];
  if (!refusal && planes) refusal = gateway::readPlanes(prhs[0], size[0], size[1], s, in, inStacks);
  mxArray *result = nullptr;
  if (!refusal && planes) refusal = gateway::createPlanes(size[0], size[1], s, &result, out, outStacks, nullptr);
  // The result has the stack's own dimensions (8x8 for one block, 8x8xN, 8x8xNxC).
  if (!refusal && !planes) refusal = gateway::createOutputLikeClass(prhs[0], mxINT16_CLASS, &result);
  if (refusal) {
    gateway::refuse("blockdct_recompress", refusal);
    return;
  }
  // A host whose failed allocation reports and returns leaves the slot empty.
  if (!result) return;

  plhs[0] = result;
  if (!planes) {
    const StackLayout layout = columnMajorStack(size[0], size[1]);
    recompressImage(static_cast<std::int16_t *>(mxGetData(result)), layout,
                    static_cast<const std::int16_t *>(mxGetData(prhs[0])), layout, size[0], size[1], size[2],
                    tables1.values, tables1.count, tables2.values, tables2.count);
    return;
  }
  recompressSubsampled(out, outStacks, in, inStacks, size[0], size[1], s, tables1.values, tables1.count,
                       tables2.values, tables2.count);
}
