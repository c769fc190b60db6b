#include "recompress.h"

#include <algorithm>

namespace blockdct {
namespace {

constexpr std::size_t kBlockSide = 8;

std::ptrdiff_t offset(std::size_t index, std::ptrdiff_t step) { return static_cast<std::ptrdiff_t>(index) * step; }

const double *tableOf(const double *tables, std::size_t count, std::size_t plane) {
  return tables + kBlockValues * (count == 1 ? 0 : plane);
}

// Samples a piece of a plane holds: 8 rows of 32 blocks, on the stack.
constexpr std::size_t kPieceColumns = 32 * kBlockSide;

// The planes of an image of height x width samples, a piece of 8 rows and up to 32 blocks
// of one plane at a time: decoding a piece and encoding it again pads each block exactly
// as the whole image's encode would, since a piece ends where a block does and the
// image's last row and column are the last piece's.
void recompressPieces(std::int16_t *out, const StackLayout &outStack, const std::int16_t *in,
                      const StackLayout &inStack, std::size_t height, std::size_t width, std::size_t channels,
                      const double *tables1, std::size_t count1, const double *tables2, std::size_t count2) {
  std::uint8_t piece[kBlockSide * kPieceColumns];
  for (std::size_t br = 0; br < tilesAlong(height); ++br) {
    const std::size_t rows = std::min(kBlockSide, height - kBlockSide * br);
    for (std::size_t x = 0; x < width; x += kPieceColumns) {
      const std::size_t cols = std::min(kPieceColumns, width - x), bc = x / kBlockSide;
      const ImageLayout layout{rows, cols, 1, static_cast<std::ptrdiff_t>(cols), 1, 0};
      for (std::size_t ch = 0; ch < channels; ++ch) {
        const std::ptrdiff_t from =
            offset(br, inStack.blockRowStep) + offset(bc, inStack.blockColStep) + offset(ch, inStack.channelStep);
        const std::ptrdiff_t to =
            offset(br, outStack.blockRowStep) + offset(bc, outStack.blockColStep) + offset(ch, outStack.channelStep);
        decodeImage(piece, layout, in + from, inStack, tableOf(tables1, count1, ch), 1);
        encodeImage(out + to, outStack, piece, layout, tableOf(tables2, count2, ch), 1);
      }
    }
  }
}

}  // namespace

void recompressImage(std::int16_t *out, const StackLayout &outStack, const std::int16_t *in,
                     const StackLayout &inStack, std::size_t height, std::size_t width, std::size_t channels,
                     const double *tables1, std::size_t count1, const double *tables2, std::size_t count2) {
  recompressPieces(out, outStack, in, inStack, height, width, channels, tables1, count1, tables2, count2);
}

void recompressSubsampled(std::int16_t *const out[3], const StackLayout outStacks[3], const std::int16_t *const in[3],
                          const StackLayout inStacks[3], std::size_t height, std::size_t width, Subsampling s,
                          const double *tables1, std::size_t count1, const double *tables2, std::size_t count2) {
  for (std::size_t p = 0; p < 3; ++p) {
    const PlaneSize size = subsampledPlane(height, width, s, p);
    recompressPieces(out[p], outStacks[p], in[p], inStacks[p], size.height, size.width, 1, tableOf(tables1, count1, p),
                     1, tableOf(tables2, count2, p), 1);
  }
}

}  // namespace blockdct
