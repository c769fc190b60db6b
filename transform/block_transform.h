// Block transforms of a JPEG-style codec on 8x8 blocks, in 32-bit fixed point.
//
// A Block is the data of one 8x8 real matrix as the host stores it, column-major:
// row r, column c is at index r + 8*c. Every function takes plain pointers to such
// data, output first, and cannot fail: any input value, however large, fractional or
// non-finite, yields a defined result. An output may be the same array as an input.
#pragma once

#include <cstddef>

#include "block.h"

namespace blockdct {

// One 8x8 block; as a parameter it is a plain pointer to 64 doubles.
using Block = double[kBlockValues];

// Forward 2-D DCT: 8 times the orthonormal DCT-II of the truncated input, as whole numbers.
void fdctBlock(Block out, const Block in);

// Dequantising inverse 2-D DCT: coef times table, inverse transform at the orthonormal
// scale, plus 128, limited to 0..255.
void idctBlock(Block out, const Block coef, const Block table);

// The same transforms over `count` consecutive blocks, bit for bit as block by block;
// every inverse block uses the one table. `out` is either the input (`in`, `coef`)
// itself or an array that does not overlap it.
void fdctBlocks(double *out, const double *in, std::size_t count);
void idctBlocks(double *out, const double *coef, const double *table, std::size_t count);

// The batch transforms on blocks stored row-major, as C arrays of shape [count][8][8]
// hold them: row r, column c of every block is at index 8*r + c, in the input, the output
// and the table alike. The transform is the same: each result equals transposing the
// block (and the table) into a Block, transforming it as above and transposing back. The
// rules for `out` are those of fdctBlocks and idctBlocks.
void fdctBlocksRowMajor(double *out, const double *in, std::size_t count);
void idctBlocksRowMajor(double *out, const double *coef, const double *table, std::size_t count);

}  // namespace blockdct
