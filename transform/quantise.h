// Quantisation by a table of whole numbers without a division: round(y / (8 q)), halves
// away from zero, for whole numbers y and q, computed exactly in 32-bit integers and
// single-precision floats. Every kernel computes it the same way (kernel.h).
//
// Why it equals the host's rule int16(round(Y ./ (8 * Q))) computed in double, for every
// whole y with |y| < 2^20 and every q in 1..65535 (the forward transform of 8-bit samples
// gives |y| <= 8192 plus a few units of rounding):
//   1. In double, Y / (8q) is within a relative 2^-53 of y / d, d = 8q < 2^19. If y / d is
//      not a half-integer, its distance to the nearest one is |2y - (2k + 1) d| / (2d) >=
//      1 / (2d) > 2^-20, while the rounding moves it by at most 2^17 * 2^-53: the double
//      rounds as the exact quotient does. If it is one, it is exact in double (a short
//      binary fraction: 2y / d has d even), and round() takes it away from zero. So the
//      double rule is sign(y) * floor((|y| + d / 2) / d), and d / 2 = 4q is whole.
//   2. Here n = |y| + 4q < 2^20 + 2^18 is exact in float, and r, the float just above the
//      float nearest 1 / d (the double 1 / d rounded to float), lies in (1 / d, (1 + 2^-22)
//      / d]. Let k = floor(n / d). Then n r > n / d >= k, and rounding to nearest keeps
//      fl(n r) >= k, k being a float. And n / d <= k + 1 - 1 / d, so n r <= n / d + n
//      2^-22 / d < k + 1 - (1/2) / d, while half the spacing of floats below k + 1 is at
//      most (k + 1) 2^-24 <= (n + d) 2^-24 / d < (1/8) / d: fl(n r) < k + 1. So
//      trunc(fl(n r)) is k exactly, with no remainder to mend. Computing in more precision
//      than float (as x87 may) only brings the product nearer n r, in [k, k + 1) too.
//   3. The result is limited to -32768..32767, as the host's int16() limits it; |y| < 2^20
//      with a small q can reach the limits.
// tests/quantise_test.cpp compares it with the double rule exhaustively.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "block.h"
#include "compiler.h"

namespace blockdct {

// A table of whole numbers 1..65535, ready for quantiseWhole; entries in the blocks' order.
struct QuantTable {
  std::int32_t half[kBlockValues];  // 4q
  float reciprocal[kBlockValues];   // the float just above the float nearest 1 / (8q)
};

// The table's entries at positions order[k] (or k, without an order) as entry k.
inline QuantTable quantTable(const double *table, const std::uint8_t *order = nullptr) {
  QuantTable t;
  for (std::size_t k = 0; k < kBlockValues; ++k) {
    const std::int32_t q = static_cast<std::int32_t>(table[order ? order[k] : k]);
    t.half[k] = 4 * q;
    t.reciprocal[k] = std::nextafter(static_cast<float>(1.0 / (8.0 * q)), std::numeric_limits<float>::infinity());
  }
  return t;
}

// round(y / (8q)) for table entry k, as above; |y| < 2^20.
BLOCKDCT_INLINE std::int16_t quantiseWhole(std::int32_t y, const QuantTable &t, std::size_t k) {
  const std::int32_t n = (y < 0 ? -y : y) + t.half[k];
  const std::int32_t e = static_cast<std::int32_t>(static_cast<float>(n) * t.reciprocal[k]);
  const std::int32_t signedQuotient = y < 0 ? -e : e;
  return static_cast<std::int16_t>(signedQuotient < -32768 ? -32768 : signedQuotient > 32767 ? 32767 : signedQuotient);
}

}  // namespace blockdct
