// The argument rules that every front end applies before it calls the library, and that the
// codec applies itself: the table rule and the size arithmetic with its overflow checks.
// The front ends' sentences are theirs (messages/). Nothing here knows a host.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "block.h"

namespace blockdct::rules {

// The bytes of one block of doubles, by which every count of blocks is limited.
inline constexpr std::size_t kBlockBytes = kBlockValues * sizeof(double);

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
  const std::size_t limit = SIZE_MAX / kBlockBytes;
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
  const std::size_t limit = SIZE_MAX / kBlockBytes;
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
