// The codec path between images and coefficient stacks, a block row at a time. A run of
// up to kChunk blocks of one block row is gathered into a column-major scratch, which the
// batch transform works on in place, and then scattered to where the layout says.
#include "codec.h"

#include <algorithm>
#include <cstdint>

#include "block_transform.h"

namespace blockdct {
namespace {

// Blocks per pass through the scratch: 16 KiB of doubles, which stays in the first-level
// cache between the gather, the transform and the scatter.
constexpr std::size_t kChunk = 32;

constexpr std::size_t kMaxStep = static_cast<std::size_t>(PTRDIFF_MAX);

// A size that indexes an addressable array, as an element step.
std::ptrdiff_t signedSize(std::size_t n) { return static_cast<std::ptrdiff_t>(std::min(n, kMaxStep)); }

// a * b as a step, saturating at PTRDIFF_MAX instead of overflowing.
std::ptrdiff_t stepProduct(std::size_t a, std::size_t b) {
  return signedSize(b != 0 && a > kMaxStep / b ? kMaxStep : a * b);
}

// The table of plane `ch`.
const double *planeTable(const double *tables, std::size_t tableCount, std::size_t ch) {
  return tables + (tableCount == 1 ? 0 : ch) * kBlockValues;
}

// Element offsets of the 8 samples of tile `tile` along a line of `samples` samples
// spaced `step` apart; past the line's end the last sample repeats.
void tileOffsets(std::ptrdiff_t offsets[8], std::size_t tile, std::size_t samples, std::ptrdiff_t step) {
  for (std::size_t i = 0; i < 8; ++i) offsets[i] = signedSize(std::min(8 * tile + i, samples - 1)) * step;
}

std::ptrdiff_t blockOffset(const StackLayout &stack, std::size_t br, std::size_t bc, std::size_t ch) {
  return signedSize(br) * stack.blockRowStep + signedSize(bc) * stack.blockColStep +
         signedSize(ch) * stack.channelStep;
}

// round(y / divisor) with halves away from zero, limited to the 16-bit range, NaN as 0.
// Inside the range, x minus its truncation is exact, so the comparison with one half
// decides the rounding exactly as round() does.
std::int16_t quantise(double y, double divisor) {
  const double x = y / divisor;
  if (x != x) return 0;
  if (x <= -32768.0) return INT16_MIN;
  if (x >= 32767.0) return INT16_MAX;
  const int whole = static_cast<int>(x);
  const double fraction = x - whole;
  return static_cast<std::int16_t>(whole + (fraction >= 0.5) - (fraction <= -0.5));
}

template <class Coef>
void decodeAny(std::uint8_t *image, const ImageLayout &layout, const Coef *coef, const StackLayout &stack,
               const double *tables, std::size_t tableCount) {
  if (layout.height == 0 || layout.width == 0) return;
  const std::size_t blockRows = tilesAlong(layout.height);
  const std::size_t blockCols = tilesAlong(layout.width);
  alignas(64) double scratch[kChunk * kBlockValues];
  for (std::size_t ch = 0; ch < layout.channels; ++ch) {
    std::uint8_t *plane = image + signedSize(ch) * layout.channelStep;
    const double *table = planeTable(tables, tableCount, ch);
    for (std::size_t br = 0; br < blockRows; ++br) {
      const std::size_t rows = std::min<std::size_t>(8, layout.height - 8 * br);
      std::ptrdiff_t rowOffsets[8];
      tileOffsets(rowOffsets, br, layout.height, layout.rowStep);
      for (std::size_t first = 0; first < blockCols; first += kChunk) {
        const std::size_t count = std::min(kChunk, blockCols - first);
        for (std::size_t b = 0; b < count; ++b) {
          const Coef *src = coef + blockOffset(stack, br, first + b, ch);
          double *dst = scratch + kBlockValues * b;
          for (std::ptrdiff_t c = 0; c < 8; ++c)
            for (std::ptrdiff_t r = 0; r < 8; ++r)
              dst[r + 8 * c] = static_cast<double>(src[r * stack.rowStep + c * stack.colStep]);
        }
        idctBlocks(scratch, scratch, table, count);
        for (std::size_t b = 0; b < count; ++b) {
          const std::size_t bc = first + b;
          const std::size_t cols = std::min<std::size_t>(8, layout.width - 8 * bc);
          std::ptrdiff_t colOffsets[8];
          tileOffsets(colOffsets, bc, layout.width, layout.colStep);
          const double *src = scratch + kBlockValues * b;
          for (std::size_t c = 0; c < cols; ++c)
            for (std::size_t r = 0; r < rows; ++r)
              plane[rowOffsets[r] + colOffsets[c]] = static_cast<std::uint8_t>(src[r + 8 * c]);
        }
      }
    }
  }
}

}  // namespace

ImageLayout columnMajorImage(std::size_t height, std::size_t width, std::size_t channels) {
  return {height, width, channels, 1, signedSize(height), stepProduct(height, width)};
}

StackLayout columnMajorStack(std::size_t height, std::size_t width) {
  const std::size_t blockRows = tilesAlong(height);
  const std::size_t blocks = static_cast<std::size_t>(stepProduct(blockRows, tilesAlong(width)));
  return {64, stepProduct(kBlockValues, blockRows), stepProduct(kBlockValues, blocks), 1, 8};
}

ImageLayout rowMajorImage(std::size_t height, std::size_t width, std::size_t channels) {
  return {height, width, channels, stepProduct(width, channels), signedSize(channels), 1};
}

StackLayout rowMajorStack(std::size_t height, std::size_t width, std::size_t channels) {
  (void)height;
  const std::size_t blockCol = static_cast<std::size_t>(stepProduct(kBlockValues, channels));
  return {stepProduct(blockCol, tilesAlong(width)), signedSize(blockCol), 64, 8, 1};
}

void encodeImage(std::int16_t *coef, const StackLayout &stack, const std::uint8_t *image,
                 const ImageLayout &layout, const double *tables, std::size_t tableCount) {
  if (layout.height == 0 || layout.width == 0) return;
  const std::size_t blockRows = tilesAlong(layout.height);
  const std::size_t blockCols = tilesAlong(layout.width);
  alignas(64) double scratch[kChunk * kBlockValues];
  for (std::size_t ch = 0; ch < layout.channels; ++ch) {
    const std::uint8_t *plane = image + signedSize(ch) * layout.channelStep;
    // 8 * q is exact for any table entry short of the largest doubles, as the host's 8 * Q.
    const double *table = planeTable(tables, tableCount, ch);
    double divisors[kBlockValues];
    for (std::size_t k = 0; k < kBlockValues; ++k) divisors[k] = 8.0 * table[k];
    for (std::size_t br = 0; br < blockRows; ++br) {
      std::ptrdiff_t rowOffsets[8];
      tileOffsets(rowOffsets, br, layout.height, layout.rowStep);
      for (std::size_t first = 0; first < blockCols; first += kChunk) {
        const std::size_t count = std::min(kChunk, blockCols - first);
        for (std::size_t b = 0; b < count; ++b) {
          std::ptrdiff_t colOffsets[8];
          tileOffsets(colOffsets, first + b, layout.width, layout.colStep);
          double *dst = scratch + kBlockValues * b;
          for (std::size_t c = 0; c < 8; ++c)
            for (std::size_t r = 0; r < 8; ++r)
              dst[r + 8 * c] = static_cast<double>(plane[rowOffsets[r] + colOffsets[c]]) - 128.0;
        }
        fdctBlocks(scratch, scratch, count);
        for (std::size_t b = 0; b < count; ++b) {
          std::int16_t *dst = coef + blockOffset(stack, br, first + b, ch);
          const double *src = scratch + kBlockValues * b;
          for (std::ptrdiff_t c = 0; c < 8; ++c)
            for (std::ptrdiff_t r = 0; r < 8; ++r)
              dst[r * stack.rowStep + c * stack.colStep] = quantise(src[r + 8 * c], divisors[r + 8 * c]);
        }
      }
    }
  }
}

void decodeImage(std::uint8_t *image, const ImageLayout &layout, const std::int16_t *coef,
                 const StackLayout &stack, const double *tables, std::size_t tableCount) {
  decodeAny(image, layout, coef, stack, tables, tableCount);
}

void decodeImage(std::uint8_t *image, const ImageLayout &layout, const double *coef, const StackLayout &stack,
                 const double *tables, std::size_t tableCount) {
  decodeAny(image, layout, coef, stack, tables, tableCount);
}

}  // namespace blockdct
