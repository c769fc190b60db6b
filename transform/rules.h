// The argument rules of every front end, and the sentences that refuse a call: the MEX
// plug-ins (plugins/gateway.h and each plugins/<name>.cpp) and the Python extension
// (python/src) read them from here, and the Python package takes its sentences from the
// extension. To change what a user is told, change it here. Nothing here knows a host.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "block_transform.h"
#include "codec.h"

namespace blockdct::rules {

// The sentences of the MEX plug-ins (DCT, IDCT, blockdct_encode, blockdct_decode).
namespace mex {
inline constexpr char kOneOutput[] = "Only one output argument allowed.";
inline constexpr char kOneInput[] = "Only one input argument allowed.";
inline constexpr char kTwoInputs[] = "Two input arguments allowed.";
inline constexpr char kThreeInputs[] = "Three input arguments allowed.";
inline constexpr char kNotRealNumeric[] = "Input argument must be a real, full numeric array.";
inline constexpr char kDctShape[] = "Input argument must be an 8 by 8 array.";
inline constexpr char kIdctShape[] = "Input argument must be 8 by 8 array.";
inline constexpr char kTableNotRealNumeric[] = "Quantisation table must be a real, full numeric array.";
inline constexpr char kShortTable[] = "Quantisation table must have at least 64 values.";
inline constexpr char kTooLarge[] = "Input argument is too large.";
inline constexpr char kBadOutput[] = "Output array could not be created.";
inline constexpr char kNotUint8[] =
    "Image must be of class uint8: convert it with im2uint8, or with uint8 if its values are 0..255.";
inline constexpr char kBadImage[] = "Image must be a real H by W or H by W by C array.";
inline constexpr char kTableShape[] = "Quantisation table must be an 8 by 8 array.";
inline constexpr char kTableValues[] = "Quantisation table entries must be whole numbers from 1 to 65535.";
inline constexpr char kTableCount[] =
    "Quantisation tables must be one 8 by 8 table, or 8 by 8 by C: one for each of the image's C channels.";
// IDCT's: a table of 8 by 8 pages is one table for each channel of an 8 by 8 by N by C stack.
inline constexpr char kStackTableCount[] =
    "Quantisation tables must be one 8 by 8 table, or 8 by 8 by C: one for each of the stack's C channels.";
inline constexpr char kBadSize[] = "Image size must be [H W] or [H W C], in whole numbers.";
inline constexpr char kBadStack[] =
    "Coefficients must be 8 by 8 by N by C, N = ceil(H/8) * ceil(W/8), for an image of size [H W C].";
inline constexpr char kNoMemory[] = "Not enough memory to convert the coefficients to double.";

// Each sentence's error identifier, which a plug-in reports as blockdct:<plug-in>:<mnemonic>
// (blockdct:DCT:nargin): one mnemonic for each rule, the same in every plug-in.
struct Refusal {
  const char *sentence;
  const char *mnemonic;
};
inline constexpr Refusal kRefusals[] = {
    {kOneOutput, "nargout"},
    {kOneInput, "nargin"},
    {kTwoInputs, "nargin"},
    {kThreeInputs, "nargin"},
    {kNotRealNumeric, "notRealNumeric"},
    {kDctShape, "blockShape"},
    {kIdctShape, "blockShape"},
    {kTableNotRealNumeric, "tableNotRealNumeric"},
    {kShortTable, "shortTable"},
    {kTooLarge, "tooLarge"},
    {kBadOutput, "badOutput"},
    {kNotUint8, "notUint8Image"},
    {kBadImage, "badImage"},
    {kTableShape, "tableShape"},
    {kTableValues, "tableValues"},
    {kTableCount, "tableCount"},
    {kStackTableCount, "tableCount"},
    {kBadSize, "badSize"},
    {kBadStack, "badStack"},
    {kNoMemory, "noMemory"},
};

// The mnemonic of one of the sentences above, or nullptr for any other text.
inline const char *mnemonicOf(const char *sentence) {
  for (const Refusal &r : kRefusals)
    if (std::strcmp(r.sentence, sentence) == 0) return r.mnemonic;
  return nullptr;
}
}  // namespace mex

// The sentences of the Python package (blockdct.dct, idct, encode, decode, quantise),
// in NumPy's terms. The extension appends what it found (" Its shape is (64,).").
namespace python {
// The plug-ins' own words where NumPy's terms say the same.
using mex::kDctShape;
using mex::kIdctShape;
using mex::kNotRealNumeric;
using mex::kTableNotRealNumeric;
using mex::kTableValues;
// One table, and the hint for 64 values given in a row, wherever a table is read.
inline constexpr char kTableShape[] =
    "Quantisation table must be of shape (8, 8); 64 values in a row become one with np.reshape(q, (8, 8)).";
// One table or one per channel (encode, decode, quantise).
inline constexpr char kTablesShape[] =
    "Quantisation table must be of shape (8, 8), or (C, 8, 8) for one per channel; "
    "64 values in a row become one with np.reshape(q, (8, 8)).";
inline constexpr char kTableCount[] =
    "Quantisation tables of shape (C, 8, 8) must be one for each of the image's C channels.";
inline constexpr char kBadOutput[] =
    "Output array must be a writable C-contiguous float64 array of the input's shape.";
// What is wrong with an unusable output array, said after kBadOutput and the input's shape.
inline constexpr char kOutputDtype[] = "out is of dtype";  // followed by its dtype
inline constexpr char kOutputByteOrder[] = "out is float64 of the other byte order.";
inline constexpr char kOutputReadOnly[] = "out is read-only.";
inline constexpr char kOutputNotContiguous[] = "out is not C-contiguous.";
inline constexpr char kOutputShape[] = "out is of shape";  // followed by its shape
inline constexpr char kUnalignedOutput[] =
    "Output array must be aligned: each float64 at an address that is a multiple of 8, as np.empty makes it.";
inline constexpr char kNotUint8[] =
    "Image must be of dtype uint8: convert it with blockdct.to_uint8(255 * img) "
    "if its values are 0..1, or with blockdct.to_uint8(img) if they are 0..255.";
inline constexpr char kBadImage[] = "Image must be an (H, W) or (H, W, C) array.";
inline constexpr char kBadShape[] = "Image shape must be (H, W) or (H, W, C), in whole numbers.";
inline constexpr char kBadStack[] =
    "Coefficients must be of shape (ceil(H/8), ceil(W/8), 8, 8), or (ceil(H/8), ceil(W/8), C, 8, 8), "
    "for an image of shape (H, W) or (H, W, C).";
}  // namespace python

// The table rule of the codec and of quantisation: every entry a whole number from 1 to
// 65535 (false for NaN), the tables that the inverse transform uses as they are.
inline bool isTableEntry(double v) { return v >= 1 && v <= 65535 && v == std::floor(v); }

// The index of the first of `count` entries that breaks the table rule, or `count`.
inline std::size_t firstBadEntry(const double *table, std::size_t count) {
  for (std::size_t k = 0; k < count; ++k)
    if (!isTableEntry(table[k])) return k;
  return count;
}

// Table counts that a codec call takes for an image of `channels` planes: one for all, or
// one for each.
inline bool isTableCount(std::size_t tables, std::size_t channels) { return tables == 1 || tables == channels; }

// The product of dims[0..ndims), as long as that many blocks of doubles can be
// addressed; false otherwise (the call is then refused as too large).
inline bool blockCount(const std::size_t *dims, std::size_t ndims, std::size_t *blocks) {
  const std::size_t limit = SIZE_MAX / sizeof(Block);
  std::size_t count = 1;
  for (std::size_t i = 0; i < ndims; ++i) {
    if (dims[i] != 0 && count > limit / dims[i]) return false;
    count *= dims[i];
  }
  *blocks = count;
  return true;
}

// The block grid of an h x w x c image: tilesAlong(h) * tilesAlong(w) blocks per plane,
// `c` planes; false when its blocks, counted as doubles, cannot be addressed. An image
// with no rows or no columns has no blocks, however many tiles its other side has
// (2^60 x 0), and the planes are counted against the plane's blocks.
inline bool gridBlocks(std::size_t h, std::size_t w, std::size_t c, std::size_t *perPlane) {
  const std::size_t limit = SIZE_MAX / sizeof(Block);
  const std::size_t rows = tilesAlong(h), cols = tilesAlong(w);
  if (rows != 0 && cols != 0 && rows > limit / cols) return false;
  const std::size_t blocks = rows * cols;
  if (c != 0 && blocks > limit / c) return false;
  *perPlane = blocks;
  return true;
}

// What a size given as a double is: a whole number that a size holds; a whole number too
// large for any (every finite double from 2^53 on is whole); or not a size at all
// (negative, fractional, NaN or infinite).
enum class SizeValue { Whole, TooLarge, NotWhole };

inline SizeValue sizeValue(double v, std::size_t *size) {
  if (!(std::isfinite(v) && v >= 0 && v == std::floor(v))) return SizeValue::NotWhole;
  // Below 2^53 every whole double is exact, and far beyond what can be addressed.
  if (!(v < 9007199254740992.0) || v > static_cast<double>(SIZE_MAX)) return SizeValue::TooLarge;
  *size = static_cast<std::size_t>(v);
  if (static_cast<double>(*size) != v) return SizeValue::TooLarge;
  return SizeValue::Whole;
}

}  // namespace blockdct::rules
