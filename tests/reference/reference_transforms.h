// A reference model of both block transforms, written from their step tables with nothing
// shared with the library: plain, slow, and meant to be read beside the tables. Blocks are
// 64 doubles in column-major storage order, row r and column c at index r + 8c.
#pragma once

namespace reference {

// Forward 2-D DCT of one block.
void fdct(double out[64], const double in[64]);

// Dequantising inverse 2-D DCT of one block of coefficients with one table.
void idct(double out[64], const double coef[64], const double table[64]);

}  // namespace reference
