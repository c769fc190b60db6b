// Argument checks and conversions shared by the gateways. Every check returns nullptr
// when the call may go on, or the sentence that refuses it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>

#include <memory>
#include <new>

#include "block_transform.h"
#include "codec.h"
#include "messages.h"
#include "mex.h"
#include "rules.h"

// Where hosts differ. Three differences are compiled in, here, as the build for each host
// sets them (cmake/Gateways.cmake, blockdct_build):
// - BLOCKDCT_HAVE_UNINIT_ARRAY is 0 for hosts without a usable mxCreateUninitNumericArray
//   (Octave before 7, Scilab), whose output is then created zero-filled;
// - BLOCKDCT_HAVE_ERROR_IDS is 0 for hosts whose errors carry no identifier (Scilab, whose
//   mexErrMsgIdAndTxt drops it and shows its format unformatted), which get mexErrMsgTxt;
// - MATLAB's interleaved-complex API (mex -R2018a) spells the real data mxGetDoubles.
// The others need no switch: Scilab's int mwSize and mxLogical are converted wherever a
// count or a value is read, and its mxGetN, which counts the trailing dimensions too, is
// not used (checkBlockShape reads the dimensions themselves).
#ifndef BLOCKDCT_HAVE_UNINIT_ARRAY
#define BLOCKDCT_HAVE_UNINIT_ARRAY 1
#endif
#ifndef BLOCKDCT_HAVE_ERROR_IDS
#define BLOCKDCT_HAVE_ERROR_IDS 1
#endif

namespace blockdct::gateway {

inline double *doubleData(const mxArray *a) {
#if MX_HAS_INTERLEAVED_COMPLEX
  return mxGetDoubles(a);
#else
  return mxGetPr(a);
#endif
}

// A new real array, owned by the host once stored. Where the host can, its values are left
// for the transform to write, once.
inline mxArray *createNumeric(mxClassID id, std::size_t ndims, const mwSize *dims) {
#if BLOCKDCT_HAVE_UNINIT_ARRAY
  return mxCreateUninitNumericArray(static_cast<mwSize>(ndims), dims, id, mxREAL);
#else
  return mxCreateNumericArray(static_cast<mwSize>(ndims), dims, id, mxREAL);
#endif
}

// The sentences are the plug-ins' own (messages/plugin_refusals.def) and the argument rules
// the library's (rules.h), shared with the Python extension; what is here is how a MEX
// host's arrays are read.
using namespace messages::mex;

// The one error path: the host shows the sentence and abandons the call. Its identifier
// is blockdct:<plugin>:<mnemonic>, which MATLAB's err.identifier and Octave's lasterror
// give. A host that returns from the report (the stand-in) gets nothing more of the call.
inline void refuse(const char *plugin, const char *sentence) {
#if BLOCKDCT_HAVE_ERROR_IDS
  char id[64] = "blockdct:";
  const char *mnemonic = mnemonicOf(sentence);
  std::size_t n = std::strlen(id);
  for (const char *part : {plugin, ":", mnemonic ? mnemonic : "refused"})
    for (; *part && n + 1 < sizeof id; ++part) id[n++] = *part;
  id[n] = '\0';
  mexErrMsgIdAndTxt(id, "%s", sentence);
#else
  static_cast<void>(plugin);
  mexErrMsgTxt(sentence);
#endif
}

inline const char *checkCounts(int nlhs, int nrhs, int inputs, const char *inputMessage) {
  if (nrhs != inputs) return inputMessage;
  if (nlhs != 1) return kOneOutput;
  return nullptr;
}

// The first input must be an 8 by 8 array, or a stack of them (8 by 8 by any trailing
// dimensions). Rows are tested first, then columns.
inline const char *checkBlockShape(const mxArray *a, const char *sizeMessage) {
  if (mxGetM(a) != 8) return sizeMessage;
  if (mxGetNumberOfDimensions(a) < 2 || mxGetDimensions(a)[1] != 8) return sizeMessage;
  return nullptr;
}

// The number of blocks in a checked stack: the product of its trailing dimensions, as
// long as all its bytes can be addressed.
inline const char *countBlocks(const mxArray *a, std::size_t *blocks) {
  const mwSize *dims = mxGetDimensions(a);
  std::size_t count = 1;
  for (mwSize i = 2; i < mxGetNumberOfDimensions(a); ++i) {
    const std::size_t factors[2] = {count, static_cast<std::size_t>(dims[i])};
    if (!rules::blockCount(factors, 2, &count)) return kTooLarge;
  }
  *blocks = count;
  return nullptr;
}

// Only real, full numeric or logical arrays carry values that can be read as doubles.
inline const char *checkRealNumeric(const mxArray *a) {
  if (!(mxIsNumeric(a) || mxIsLogical(a)) || mxIsComplex(a) || mxIsSparse(a)) return kNotRealNumeric;
  return nullptr;
}

// The table gets sentences of its own, so that a refusal says which input is at fault.
inline const char *checkTable(const mxArray *a) {
  if (checkRealNumeric(a)) return kTableNotRealNumeric;
  if (mxGetNumberOfElements(a) < 64) return kShortTable;
  return nullptr;
}

// IDCT's tables for a checked stack: a table of 8 by 8 pages (8 by 8 by K, K > 1) is one
// table for each channel of an 8 by 8 by N by K stack, page k for channel k, as the codec
// takes them; any other table is one for every block, its first 64 values in storage
// order, whatever its shape.
inline const char *tablePages(const mxArray *stack, const mxArray *table, std::size_t *pages) {
  const mwSize *q = mxGetDimensions(table);
  *pages = 1;
  if (mxGetNumberOfDimensions(table) != 3 || q[0] != 8 || q[1] != 8 || q[2] < 2) return nullptr;
  // One 8 by 8 block takes the first 64 values of any table, as it always has.
  if (mxGetNumberOfDimensions(stack) == 2) return nullptr;
  if (mxGetNumberOfDimensions(stack) != 4 ||
      !rules::isTableCount(static_cast<std::size_t>(q[2]), static_cast<std::size_t>(mxGetDimensions(stack)[3])))
    return kStackTableCount;
  *pages = static_cast<std::size_t>(q[2]);
  return nullptr;
}

template <class T>
void widen(double *dst, const void *src, std::size_t first, std::size_t count) {
  const T *values = static_cast<const T *>(src) + first;
  for (std::size_t i = 0; i < count; ++i) dst[i] = static_cast<double>(values[i]);
}

// `count` values of a checked array from index `first` on, as doubles: the host's own data
// when the array is double, otherwise a conversion into `scratch`, exactly as double(a)
// would give.
inline const double *doubleValues(const mxArray *a, double *scratch, std::size_t count, std::size_t first = 0) {
  const void *data = mxGetData(a);
  switch (mxGetClassID(a)) {
    case mxDOUBLE_CLASS: return doubleData(a) + first;
    case mxSINGLE_CLASS: widen<float>(scratch, data, first, count); break;
    case mxINT8_CLASS: widen<std::int8_t>(scratch, data, first, count); break;
    case mxUINT8_CLASS: widen<std::uint8_t>(scratch, data, first, count); break;
    case mxINT16_CLASS: widen<std::int16_t>(scratch, data, first, count); break;
    case mxUINT16_CLASS: widen<std::uint16_t>(scratch, data, first, count); break;
    case mxINT32_CLASS: widen<std::int32_t>(scratch, data, first, count); break;
    case mxUINT32_CLASS: widen<std::uint32_t>(scratch, data, first, count); break;
    case mxINT64_CLASS: widen<std::int64_t>(scratch, data, first, count); break;
    case mxUINT64_CLASS: widen<std::uint64_t>(scratch, data, first, count); break;
    case mxLOGICAL_CLASS: widen<mxLogical>(scratch, mxGetLogicals(a), first, count); break;
    // Other classes are refused by checkRealNumeric before any value is read.
    default: std::fill(scratch, scratch + count, 0.0); break;
  }
  return scratch;
}

// A new real array of class `id` and dimensions dims[0..ndims), whose element count the
// caller has checked can be addressed. It is used only if it is what was asked for (the
// host may drop trailing dimensions of 1): a host whose allocation goes wrong must not
// become a write past the end of an array. *out stays null when the host reported a
// failed allocation itself and returned.
inline const char *createArray(mxClassID id, std::size_t ndims, const mwSize *dims, mxArray **out) {
  mxArray *created = createNumeric(id, ndims, dims);
  if (!created) return nullptr;
  if (mxGetClassID(created) != id || mxIsComplex(created) || mxIsSparse(created)) return kBadOutput;
  const auto gotDims = static_cast<std::size_t>(mxGetNumberOfDimensions(created));
  std::size_t count = 1;
  for (std::size_t i = 0; i < std::max(ndims, gotDims); ++i) {
    const std::size_t want = i < ndims ? static_cast<std::size_t>(dims[i]) : 1;
    const std::size_t got = i < gotDims ? static_cast<std::size_t>(mxGetDimensions(created)[i]) : 1;
    if (got != want) return kBadOutput;
    count *= want;
  }
  if (static_cast<std::size_t>(mxGetNumberOfElements(created)) != count) return kBadOutput;
  if (count != 0 && mxGetData(created) == nullptr) return kBadOutput;
  *out = created;
  return nullptr;
}

// The output for a checked first input: a real double array of its dimensions.
inline const char *createOutputLike(const mxArray *a, mxArray **out) {
  return createArray(mxDOUBLE_CLASS, static_cast<std::size_t>(mxGetNumberOfDimensions(a)), mxGetDimensions(a), out);
}

// The codec plug-ins (blockdct_encode, blockdct_decode).

// A codec's tables: one or one per channel, each 64 doubles in Block order.
struct Tables {
  const double *values = nullptr;
  std::size_t count = 0;
  std::unique_ptr<double[]> converted;  // the values, when the array is not double
};

// A real 8 by 8 array, or 8 by 8 by C (table ch for channel ch), of whole numbers
// 1..65535. Whether the count suits the image is the caller's check (rules::isTableCount).
inline const char *readCodecTables(const mxArray *a, Tables *tables) {
  if (const char *refusal = checkRealNumeric(a)) return refusal;
  const auto ndims = static_cast<std::size_t>(mxGetNumberOfDimensions(a));
  const mwSize *dims = mxGetDimensions(a);
  if ((ndims != 2 && ndims != 3) || dims[0] != 8 || dims[1] != 8) return kTableShape;
  const std::size_t count = ndims == 3 ? static_cast<std::size_t>(dims[2]) : 1;
  const std::size_t values = count * kBlockValues;
  double *scratch = nullptr;
  if (mxGetClassID(a) != mxDOUBLE_CLASS && values != 0) {
    tables->converted.reset(new (std::nothrow) double[values]);
    if (!tables->converted) return kTooLarge;
    scratch = tables->converted.get();
  }
  tables->values = doubleValues(a, scratch, values);
  tables->count = count;
  if (rules::firstBadEntry(tables->values, values) != values) return kTableValues;
  return nullptr;
}

// The dimensions of the block stack of an h x w x c image: 8 x 8 x N, or 8 x 8 x N x c
// when c is not 1, N = ceil(h/8) * ceil(w/8); refused when its values, counted as doubles,
// cannot be addressed or its dimensions do not fit in mwSize.
inline const char *stackDims(std::size_t h, std::size_t w, std::size_t c, mwSize dims[4], std::size_t *ndims) {
  std::size_t blocks = 0;
  if (!rules::gridBlocks(h, w, c, &blocks)) return kTooLarge;
  const std::size_t values[4] = {8, 8, blocks, c};
  for (std::size_t i = 0; i < 4; ++i) {
    if (values[i] > static_cast<std::size_t>(std::numeric_limits<mwSize>::max())) return kTooLarge;
    dims[i] = static_cast<mwSize>(values[i]);
  }
  *ndims = c == 1 ? 3 : 4;
  return nullptr;
}

}  // namespace blockdct::gateway
