// A block codec's whole path between 8-bit images and quantised coefficients: edge
// padding, level shift, forward DCT and quantisation one way; dequantising inverse DCT,
// crop and conversion to 8 bits the other. Both walk the block grid in the stack's own
// order, a run of blocks at a time through a small fixed scratch, so nothing of the
// image's size is allocated, and both are reentrant: any number may run at once on
// different images. Each run goes through a kernel's fused entry points (kernel.h), in
// integers from the samples to the coefficients and back; only a plane whose table is
// not of whole numbers 1..65535 is encoded through the batch transform in double.
//
// Where images and coefficient stacks live is given by element steps, so that one
// implementation serves column-major hosts (an H x W x C image and an 8x8xNxC stack) and
// row-major ones (an (H, W, C) image and an (H/8, W/8, C, 8, 8) stack) alike.
#pragma once

#include <cstddef>
#include <cstdint>

#include "block.h"

namespace blockdct {

// An 8-bit image of height x width samples in `channels` planes: sample (y, x) of plane
// ch is at y * rowStep + x * colStep + ch * channelStep elements from the first.
struct ImageLayout {
  std::size_t height, width, channels;
  std::ptrdiff_t rowStep, colStep, channelStep;
};

// A stack of coefficient blocks for an image of height x width samples, one block per
// 8 x 8 tile of the image padded to whole tiles: element (r, c) of the block in block row
// br, block column bc, plane ch is at
//   br * blockRowStep + bc * blockColStep + ch * channelStep + r * rowStep + c * colStep
// elements from the first (r, c, br, bc, ch all from 0).
struct StackLayout {
  std::ptrdiff_t blockRowStep, blockColStep, channelStep, rowStep, colStep;
};

// The hosts' own contiguous layouts. Only the layout of an array that can be addressed
// is ever walked; for any other (a size the gateways refuse, or one with no elements,
// such as 2^60 x 0) a step that would not fit in std::ptrdiff_t saturates there.
// Column-major, as MATLAB and Octave store an H x W x C uint8 image and its 8x8xNxC stack,
// N = tilesAlong(H) * tilesAlong(W), block k = br + tilesAlong(H) * bc, element (r, c) at r + 8c.
ImageLayout columnMajorImage(std::size_t height, std::size_t width, std::size_t channels);
StackLayout columnMajorStack(std::size_t height, std::size_t width);
// Row-major, as NumPy stores an (H, W) or (H, W, C) image in C order and its
// (tilesAlong(H), tilesAlong(W), 8, 8) or (tilesAlong(H), tilesAlong(W), C, 8, 8) stack,
// element (r, c) of a block at 8r + c.
ImageLayout rowMajorImage(std::size_t height, std::size_t width, std::size_t channels);
StackLayout rowMajorStack(std::size_t height, std::size_t width, std::size_t channels);

// Encodes every plane of `image` into `coef`, block by block:
//   - the block's samples, the image padded to whole tiles by repeating its last row and
//     its last column;
//   - minus 128;
//   - fdctBlock;
//   - each value Y with its table entry q (`table` in Block order, 64 doubles) becomes
//     round(Y / (8 * q)) computed in double, halves away from zero, limited to
//     -32768..32767, NaN as 0: int16(round(Y ./ (8 * Q))) as MATLAB and Octave compute it.
// With a table of whole numbers 1..65535 no value is ever limited. An image of no
// samples writes nothing.
//
// `tables` holds `tableCount` tables of 64 doubles each, one after another, in Block
// order. tableCount is 1, one table for every plane, or layout.channels, table ch for
// plane ch.
void encodeImage(std::int16_t *coef, const StackLayout &stack, const std::uint8_t *image, const ImageLayout &layout,
                 const double *tables, std::size_t tableCount);

// Decodes the stack `coef` into every plane of `image`: each block, as doubles, through
// idctBlock with its plane's table (as for encodeImage), cropped to the image. The
// inverse transform's samples are whole numbers 0..255, stored as they are.
void decodeImage(std::uint8_t *image, const ImageLayout &layout, const std::int16_t *coef, const StackLayout &stack,
                 const double *tables, std::size_t tableCount);
void decodeImage(std::uint8_t *image, const ImageLayout &layout, const double *coef, const StackLayout &stack,
                 const double *tables, std::size_t tableCount);

}  // namespace blockdct
