#include "subsample.h"

#include <algorithm>

namespace blockdct {
namespace {

constexpr std::size_t kBlockSide = 8;

const double *tableOf(const double *tables, std::size_t tableCount, std::size_t plane) {
  return tables + kBlockValues * (tableCount == 1 ? 0 : plane);
}

std::ptrdiff_t offset(std::size_t index, std::ptrdiff_t step) { return static_cast<std::ptrdiff_t>(index) * step; }

// Plane p of `layout` as an image of its own.
ImageLayout planeOf(const ImageLayout &layout) {
  return {layout.height, layout.width, 1, layout.rowStep, layout.colStep, 0};
}

// Samples a piece of a chroma plane holds: 8 rows of 32 blocks, on the stack.
constexpr std::size_t kPieceColumns = 32 * kBlockSide;

// A piece of `rows` x `cols` samples, contiguous by rows.
ImageLayout pieceLayout(std::size_t rows, std::size_t cols) {
  return {rows, cols, 1, static_cast<std::ptrdiff_t>(cols), 1, 0};
}

}  // namespace

PlaneSize subsampledPlane(std::size_t height, std::size_t width, Subsampling s, std::size_t plane) {
  if (plane == 0 || s == Subsampling::none) return {height, width};
  const std::size_t half = width / 2 + width % 2;
  if (s == Subsampling::horizontal) return {height, half};
  return {height / 2 + height % 2, half};
}

void encodeSubsampled(std::int16_t *const coef[3], const StackLayout stacks[3], const std::uint8_t *image,
                      const ImageLayout &layout, Subsampling s, const double *tables, std::size_t tableCount) {
  const std::size_t planes = s == Subsampling::none ? std::min<std::size_t>(layout.channels, 3) : 3;
  for (std::size_t p = 0; p < planes; ++p) {
    const std::uint8_t *plane = image + offset(p, layout.channelStep);
    const double *table = tableOf(tables, tableCount, p);
    if (p == 0 || s == Subsampling::none) {
      encodeImage(coef[p], stacks[p], plane, planeOf(layout), table, 1);
      continue;
    }
    const PlaneSize size = subsampledPlane(layout.height, layout.width, s, p);
    const bool both = s == Subsampling::both;
    std::uint8_t piece[kBlockSide * kPieceColumns];
    for (std::size_t br = 0; br < tilesAlong(size.height); ++br) {
      const std::size_t first = kBlockSide * br, rows = std::min(kBlockSide, size.height - first);
      for (std::size_t x = 0; x < size.width; x += kPieceColumns) {
        const std::size_t cols = std::min(kPieceColumns, size.width - x);
        for (std::size_t i = 0; i < rows; ++i) {
          // The group's rows and columns, the last repeated where the image ends.
          const std::size_t y0 = both ? 2 * (first + i) : first + i;
          const std::size_t y1 = both ? std::min(y0 + 1, layout.height - 1) : y0;
          const std::uint8_t *row0 = plane + offset(y0, layout.rowStep);
          const std::uint8_t *row1 = plane + offset(y1, layout.rowStep);
          std::uint8_t *out = piece + i * cols;
          for (std::size_t j = 0; j < cols; ++j) {
            const std::size_t x0 = 2 * (x + j), x1 = std::min(x0 + 1, layout.width - 1);
            const unsigned a = row0[offset(x0, layout.colStep)], b = row0[offset(x1, layout.colStep)];
            if (both) {
              const unsigned c = row1[offset(x0, layout.colStep)], d = row1[offset(x1, layout.colStep)];
              out[j] = static_cast<std::uint8_t>((a + b + c + d + 2) >> 2);
            } else {
              out[j] = static_cast<std::uint8_t>((a + b + 1) >> 1);
            }
          }
        }
        const std::ptrdiff_t at = offset(br, stacks[p].blockRowStep) + offset(x / kBlockSide, stacks[p].blockColStep);
        encodeImage(coef[p] + at, stacks[p], piece, pieceLayout(rows, cols), table, 1);
      }
    }
  }
}

void decodeSubsampled(std::uint8_t *image, const ImageLayout &layout, const std::int16_t *const coef[3],
                      const StackLayout stacks[3], Subsampling s, const double *tables, std::size_t tableCount) {
  const std::size_t planes = s == Subsampling::none ? std::min<std::size_t>(layout.channels, 3) : 3;
  for (std::size_t p = 0; p < planes; ++p) {
    std::uint8_t *plane = image + offset(p, layout.channelStep);
    const double *table = tableOf(tables, tableCount, p);
    if (p == 0 || s == Subsampling::none) {
      decodeImage(plane, planeOf(layout), coef[p], stacks[p], table, 1);
      continue;
    }
    const PlaneSize size = subsampledPlane(layout.height, layout.width, s, p);
    const bool both = s == Subsampling::both;
    std::uint8_t piece[kBlockSide * kPieceColumns];
    for (std::size_t br = 0; br < tilesAlong(size.height); ++br) {
      const std::size_t first = kBlockSide * br, rows = std::min(kBlockSide, size.height - first);
      for (std::size_t x = 0; x < size.width; x += kPieceColumns) {
        const std::size_t cols = std::min(kPieceColumns, size.width - x);
        const std::ptrdiff_t at = offset(br, stacks[p].blockRowStep) + offset(x / kBlockSide, stacks[p].blockColStep);
        decodeImage(piece, pieceLayout(rows, cols), coef[p] + at, stacks[p], table, 1);
        // Each sample into its group of the image, cropped at the image's edge.
        const std::size_t xEnd = std::min(2 * (x + cols), layout.width);
        for (std::size_t i = 0; i < rows; ++i) {
          const std::uint8_t *in = piece + i * cols;
          const std::size_t y0 = both ? 2 * (first + i) : first + i;
          const std::size_t yEnd = both ? std::min(y0 + 2, layout.height) : y0 + 1;
          for (std::size_t y = y0; y < yEnd; ++y) {
            std::uint8_t *row = plane + offset(y, layout.rowStep);
            for (std::size_t ix = 2 * x; ix < xEnd; ++ix) row[offset(ix, layout.colStep)] = in[ix / 2 - x];
          }
        }
      }
    }
  }
}

}  // namespace blockdct
