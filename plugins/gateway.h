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
#include "subsample.h"
#include "recompress.h"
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

// A new array of class `id` with the dimensions of a checked input.
inline const char *createOutputLikeClass(const mxArray *a, mxClassID id, mxArray **out) {
  return createArray(id, static_cast<std::size_t>(mxGetNumberOfDimensions(a)), mxGetDimensions(a), out);
}

// The codec plug-ins (blockdct_encode, blockdct_decode, blockdct_recompress).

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

// The codec plug-ins' optional last input, the subsampling: '4:4:4', '4:2:2' or '4:2:0'.
// An input that is not text is no subsampling at all, and the caller refuses the call's
// count with `countMessage`; text that names none of the three gets its own sentence.
inline const char *readSubsampling(const mxArray *a, const char *countMessage, Subsampling *s) {
  if (mxGetClassID(a) != mxCHAR_CLASS) return countMessage;
  char name[8] = {0};
  // Text longer than the buffer does not fit, and names none of the three. (Scilab holds
  // text as one string, a 1x1 array, so the characters are not counted here.)
  if (mxGetString(a, name, static_cast<int>(sizeof name)) != 0) return kBadSubsampling;
  if (std::strcmp(name, "4:4:4") == 0) {
    *s = Subsampling::none;
  } else if (std::strcmp(name, "4:2:2") == 0) {
    *s = Subsampling::horizontal;
  } else if (std::strcmp(name, "4:2:0") == 0) {
    *s = Subsampling::both;
  } else {
    return kBadSubsampling;
  }
  return nullptr;
}

// The image size of the decoding plug-ins: sz as H, W and C (C when given; otherwise *given stays false): two or three
// whole numbers, of a numeric class (true is not a size).
inline const char *readSize(const mxArray *a, std::size_t size[3], bool *given) {
  if (checkRealNumeric(a) || mxIsLogical(a)) return kBadSize;
  const auto count = static_cast<std::size_t>(mxGetNumberOfElements(a));
  if (count != 2 && count != 3) return kBadSize;
  double scratch[3];
  const double *values = doubleValues(a, scratch, count);
  const char *refusal = nullptr;
  for (std::size_t i = 0; i < count; ++i) {
    switch (rules::sizeValue(values[i], &size[i])) {
      case rules::SizeValue::NotWhole: return kBadSize;
      // A later value that is no size at all is still the one reported.
      case rules::SizeValue::TooLarge: refusal = kTooLarge; break;
      case rules::SizeValue::Whole: break;
    }
  }
  *given = count == 3;
  return refusal;
}

// A decoding plug-in's stack: its block count and channel count must be those of the image.
inline const char *checkStack(const mxArray *a, const mwSize *want, bool channelsGiven, std::size_t *channels) {
  const auto ndims = static_cast<std::size_t>(mxGetNumberOfDimensions(a));
  const mwSize *dims = mxGetDimensions(a);
  if (ndims > 4 || dims[0] != 8 || dims[1] != 8) return kBadStack;
  const std::size_t blocks = ndims > 2 ? static_cast<std::size_t>(dims[2]) : 1;
  const std::size_t stackChannels = ndims > 3 ? static_cast<std::size_t>(dims[3]) : 1;
  if (blocks != static_cast<std::size_t>(want[2])) return kBadStack;
  if (channelsGiven && stackChannels != *channels) return kBadStack;
  *channels = stackChannels;
  return nullptr;
}

// The three planes of a subsampled image as the hosts hold them: a 1 by 3 cell of int16
// stacks, plane p of 8 x 8 x ceil(h_p/8) * ceil(w_p/8) blocks for its size h_p x w_p.
inline const char *readPlanes(const mxArray *a, std::size_t h, std::size_t w, Subsampling s,
                              const std::int16_t *coef[3], StackLayout stacks[3]) {
  if (mxGetClassID(a) != mxCELL_CLASS || mxGetNumberOfElements(a) != 3 || mxGetM(a) != 1) return kPlanesNotCell;
  for (std::size_t p = 0; p < 3; ++p) {
    const mxArray *plane = mxGetCell(a, static_cast<mwSize>(p));
    if (!plane || mxGetClassID(plane) != mxINT16_CLASS || mxIsComplex(plane) || mxIsSparse(plane))
      return kPlanesNotCell;
    const PlaneSize size = subsampledPlane(h, w, s, p);
    std::size_t blocks = 0;
    if (!rules::gridBlocks(size.height, size.width, 1, &blocks)) return kTooLarge;
    const auto ndims = static_cast<std::size_t>(mxGetNumberOfDimensions(plane));
    const mwSize *dims = mxGetDimensions(plane);
    const std::size_t got = ndims > 2 ? static_cast<std::size_t>(dims[2]) : 1;
    if (ndims > 3 || dims[0] != 8 || dims[1] != 8 || got != blocks) return kPlaneStack;
    coef[p] = static_cast<const std::int16_t *>(mxGetData(plane));
    stacks[p] = columnMajorStack(size.height, size.width);
  }
  return nullptr;
}

// New int16 stacks for the three planes of an h x w image, in a new 1 by 3 cell, and
// where the coefficients go; and, when `sizes` is not null, the planes' sizes as a 3 by 2
// double array [h w]. Nothing is kept of a call that is refused.
inline const char *createPlanes(std::size_t h, std::size_t w, Subsampling s, mxArray **cell, std::int16_t *coef[3],
                                StackLayout stacks[3], mxArray **sizes) {
  mxArray *planes[3] = {nullptr, nullptr, nullptr};
  const char *refusal = nullptr;
  for (std::size_t p = 0; p < 3 && !refusal; ++p) {
    const PlaneSize size = subsampledPlane(h, w, s, p);
    mwSize dims[4];
    std::size_t ndims = 0;
    refusal = stackDims(size.height, size.width, 1, dims, &ndims);
    if (!refusal) refusal = createArray(mxINT16_CLASS, ndims, dims, &planes[p]);
    if (!refusal && !planes[p]) break;
    if (!refusal) {
      coef[p] = static_cast<std::int16_t *>(mxGetData(planes[p]));
      stacks[p] = columnMajorStack(size.height, size.width);
    }
  }
  mxArray *made = nullptr;
  if (!refusal && planes[2]) {
    made = mxCreateCellMatrix(1, 3);
    if (!made || mxGetClassID(made) != mxCELL_CLASS || mxGetNumberOfElements(made) != 3) refusal = kBadOutput;
  }
  mxArray *table = nullptr;
  if (!refusal && made && sizes) {
    const mwSize dims[2] = {3, 2};
    refusal = createArray(mxDOUBLE_CLASS, 2, dims, &table);
    if (!refusal && table) {
      double *values = doubleData(table);
      for (std::size_t p = 0; p < 3; ++p) {
        const PlaneSize size = subsampledPlane(h, w, s, p);
        values[p] = static_cast<double>(size.height);
        values[p + 3] = static_cast<double>(size.width);
      }
    }
  }
  if (refusal || !made || (sizes && !table)) {
    for (mxArray *plane : planes)
      if (plane) mxDestroyArray(plane);
    if (made) mxDestroyArray(made);
    if (table) mxDestroyArray(table);
    return refusal;
  }
  for (std::size_t p = 0; p < 3; ++p) mxSetCell(made, static_cast<mwSize>(p), planes[p]);
  *cell = made;
  if (sizes) *sizes = table;
  return nullptr;
}

}  // namespace blockdct::gateway
