// The codec path between images and coefficient stacks, a run of blocks at a time: up to
// kChunk blocks along the block grid's axis that the stack holds closest are gathered as
// 8-bit samples (or 16-bit coefficients) in the kernels' block order, go through the
// kernel's fused entry point, and are scattered to where the layouts say; a run whose
// blocks lie one after another in the stack in that order is read or written in place.
#include "codec.h"
#include "codec_testing.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "block_transform.h"
#include "dispatch.h"
#include "fixed_point.h"
#include "kernel.h"
#include "quantise.h"
#include "rules.h"

namespace blockdct {
namespace {

// Blocks per run: the scratch (6 KiB, and 16 KiB of doubles for a table that is not of
// whole numbers) stays in the first-level cache between the gather, the kernel and the
// scatter.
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

// The block order of a stack's blocks, and of the kernels' blocks that stand for them.
enum class Order { Column, Row, Other };

Order blockOrder(const StackLayout &stack) {
  if (stack.rowStep == 1 && stack.colStep == 8) return Order::Column;
  if (stack.rowStep == 8 && stack.colStep == 1) return Order::Row;
  return Order::Other;
}

// Storage index of (r, c) in a kernel's block: r + 8c in Block order, 8r + c row-major.
std::size_t at(bool rowMajor, std::size_t r, std::size_t c) { return rowMajor ? 8 * r + c : r + 8 * c; }

// The walk over one plane's block grid: the inner loop goes along the grid's axis whose
// blocks lie closer together in the stack, so that column-major stacks (Octave's) are
// read and written in sequence as row-major ones are; it takes runs of up to kChunk
// blocks, each through the kernels at once.
struct Walk {
  std::size_t blockRows, blockCols;
  bool alongColumns;  // the inner loop steps the block row br
  std::ptrdiff_t innerStep;

  Walk(const ImageLayout &layout, const StackLayout &stack)
      : blockRows(tilesAlong(layout.height)), blockCols(tilesAlong(layout.width)) {
    const auto magnitude = [](std::ptrdiff_t x) {
      return x < 0 ? 0 - static_cast<std::size_t>(x) : static_cast<std::size_t>(x);
    };
    alongColumns = magnitude(stack.blockRowStep) < magnitude(stack.blockColStep);
    innerStep = alongColumns ? stack.blockRowStep : stack.blockColStep;
  }
  std::size_t outer() const { return alongColumns ? blockCols : blockRows; }
  // The tiles of the inner run of outer index o that lie wholly inside the image, from the
  // first: all but a last one cut by the image's edge, none where o's own tile is cut.
  std::size_t wholeTiles(const ImageLayout &layout, std::size_t o) const {
    const std::size_t outerSamples = alongColumns ? layout.width : layout.height;
    const std::size_t innerSamples = alongColumns ? layout.height : layout.width;
    return 8 * o + 8 <= outerSamples ? innerSamples / 8 : 0;
  }
  std::size_t inner() const { return alongColumns ? blockRows : blockCols; }
  // Block row and column of block i of the inner run of outer index o.
  std::size_t br(std::size_t o, std::size_t i) const { return alongColumns ? i : o; }
  std::size_t bc(std::size_t o, std::size_t i) const { return alongColumns ? o : i; }
};

// Tile (br, bc) of a plane, padded by its last row and column, as a kernel's block of
// samples. Runs of 8 samples that lie next to each other in the image are copied whole.
void gatherTile(std::uint8_t *dst, bool rowMajor, const std::uint8_t *plane, const ImageLayout &layout, std::size_t br,
                std::size_t bc) {
  std::ptrdiff_t rowOffsets[8], colOffsets[8];
  tileOffsets(rowOffsets, br, layout.height, layout.rowStep);
  tileOffsets(colOffsets, bc, layout.width, layout.colStep);
  const bool fullColumns = 8 * br + 8 <= layout.height, fullRows = 8 * bc + 8 <= layout.width;
  if (!rowMajor && layout.rowStep == 1 && fullColumns) {
    for (std::size_t c = 0; c < 8; ++c) std::memcpy(dst + 8 * c, plane + rowOffsets[0] + colOffsets[c], 8);
  } else if (rowMajor && layout.colStep == 1 && fullRows) {
    for (std::size_t r = 0; r < 8; ++r) std::memcpy(dst + 8 * r, plane + rowOffsets[r] + colOffsets[0], 8);
  } else {
    for (std::size_t c = 0; c < 8; ++c)
      for (std::size_t r = 0; r < 8; ++r) dst[at(rowMajor, r, c)] = plane[rowOffsets[r] + colOffsets[c]];
  }
}

// A kernel's block of samples into tile (br, bc) of a plane, cropped to the image.
void scatterTile(std::uint8_t *plane, const ImageLayout &layout, const std::uint8_t *src, bool rowMajor,
                 std::size_t br, std::size_t bc) {
  std::ptrdiff_t rowOffsets[8], colOffsets[8];
  tileOffsets(rowOffsets, br, layout.height, layout.rowStep);
  tileOffsets(colOffsets, bc, layout.width, layout.colStep);
  const std::size_t rows = std::min<std::size_t>(8, layout.height - 8 * br);
  const std::size_t cols = std::min<std::size_t>(8, layout.width - 8 * bc);
  if (!rowMajor && layout.rowStep == 1 && rows == 8) {
    for (std::size_t c = 0; c < cols; ++c) std::memcpy(plane + rowOffsets[0] + colOffsets[c], src + 8 * c, 8);
  } else if (rowMajor && layout.colStep == 1 && cols == 8) {
    for (std::size_t r = 0; r < rows; ++r) std::memcpy(plane + rowOffsets[r] + colOffsets[0], src + 8 * r, 8);
  } else {
    for (std::size_t c = 0; c < cols; ++c)
      for (std::size_t r = 0; r < rows; ++r) plane[rowOffsets[r] + colOffsets[c]] = src[at(rowMajor, r, c)];
  }
}

// The positions of Block order in row-major order: entry k of a row-major block is
// entry kTransposed[k] of the Block.
struct Transposed {
  std::uint8_t index[kBlockValues];
  constexpr Transposed() : index() {
    for (std::size_t r = 0; r < 8; ++r)
      for (std::size_t c = 0; c < 8; ++c) index[8 * r + c] = static_cast<std::uint8_t>(r + 8 * c);
  }
};
constexpr Transposed kTransposed;

// Where the kernels read and write a plane's tiles in place: for a kernel's block order,
// whether the image holds each storage row of a tile (a host column in Block order, a
// host row row-major) as 8 samples side by side, the step between those rows, and the
// step between tiles along the walk.
struct TilesInPlace {
  bool possible;
  std::ptrdiff_t lineStep, tileStep;

  TilesInPlace(const ImageLayout &layout, const Walk &walk, bool rowMajor)
      : possible(rowMajor ? layout.colStep == 1 : layout.rowStep == 1),
        lineStep(rowMajor ? layout.rowStep : layout.colStep),
        tileStep(8 * (walk.alongColumns ? layout.rowStep : layout.colStep)) {}
  // Tiles first.. of the run of outer index o that the kernels may take in place.
  std::size_t count(const ImageLayout &layout, const Walk &walk, std::size_t o, std::size_t first,
                    std::size_t count) const {
    const std::size_t whole = possible ? walk.wholeTiles(layout, o) : 0;
    return whole > first ? std::min(count, whole - first) : 0;
  }
};

std::ptrdiff_t tileOffset(const ImageLayout &layout, std::size_t br, std::size_t bc) {
  return signedSize(8 * br) * layout.rowStep + signedSize(8 * bc) * layout.colStep;
}

// One plane through the fused kernels: a table of whole numbers 1..65535.
void encodePlaneFused(const kernels::Kernel &kernel, std::int16_t *coef, const StackLayout &stack,
                      const std::uint8_t *plane, const ImageLayout &layout, const double *table) {
  const Order order = blockOrder(stack);
  const bool rowMajor = order == Order::Row;
  const QuantTable q = quantTable(table, rowMajor ? kTransposed.index : nullptr);
  const auto encode = rowMajor ? kernel.encodeBlocksRowMajor : kernel.encodeBlocks;
  const Walk walk(layout, stack);
  const TilesInPlace inPlace(layout, walk, rowMajor);
  // Straight into the stack where a run's blocks lie one after another in the kernel's order.
  const bool direct = order != Order::Other && walk.innerStep == static_cast<std::ptrdiff_t>(kBlockValues);
  alignas(64) std::uint8_t samples[kChunk * kBlockValues];
  alignas(64) std::int16_t scratch[kChunk * kBlockValues];
  for (std::size_t o = 0; o < walk.outer(); ++o)
    for (std::size_t first = 0; first < walk.inner(); first += kChunk) {
      const std::size_t count = std::min(kChunk, walk.inner() - first);
      std::int16_t *out = direct ? coef + blockOffset(stack, walk.br(o, first), walk.bc(o, first), 0) : scratch;
      // Whole tiles straight from the image, the rest (padded at the edge) gathered.
      const std::size_t whole = inPlace.count(layout, walk, o, first, count);
      if (whole > 0)
        encode(out, plane + tileOffset(layout, walk.br(o, first), walk.bc(o, first)), inPlace.tileStep,
               inPlace.lineStep, whole, q);
      if (whole < count) {
        for (std::size_t i = whole; i < count; ++i)
          gatherTile(samples + kBlockValues * (i - whole), rowMajor, plane, layout, walk.br(o, first + i),
                     walk.bc(o, first + i));
        encode(out + kBlockValues * whole, samples, kBlockValues, 8, count - whole, q);
      }
      if (direct) continue;
      for (std::size_t i = 0; i < count; ++i) {
        std::int16_t *dst = coef + blockOffset(stack, walk.br(o, first + i), walk.bc(o, first + i), 0);
        const std::int16_t *src = scratch + kBlockValues * i;
        for (std::ptrdiff_t c = 0; c < 8; ++c)
          for (std::ptrdiff_t r = 0; r < 8; ++r)
            dst[r * stack.rowStep + c * stack.colStep] =
                src[at(rowMajor, static_cast<std::size_t>(r), static_cast<std::size_t>(c))];
      }
    }
}

// One plane with any other table, by the host's rule in double.
void encodePlaneDouble(const kernels::Kernel &kernel, std::int16_t *coef, const StackLayout &stack,
                       const std::uint8_t *plane, const ImageLayout &layout, const double *table) {
  const std::size_t blockRows = tilesAlong(layout.height);
  const std::size_t blockCols = tilesAlong(layout.width);
  alignas(64) double scratch[kChunk * kBlockValues];
  // 8 * q is exact for any table entry short of the largest doubles, as the host's 8 * Q.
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
      kernel.fdctBlocks(scratch, scratch, count);
      for (std::size_t b = 0; b < count; ++b) {
        std::int16_t *dst = coef + blockOffset(stack, br, first + b, 0);
        const double *src = scratch + kBlockValues * b;
        for (std::ptrdiff_t c = 0; c < 8; ++c)
          for (std::ptrdiff_t r = 0; r < 8; ++r)
            dst[r * stack.rowStep + c * stack.colStep] = quantise(src[r + 8 * c], divisors[r + 8 * c]);
      }
    }
  }
}

// A coefficient as the inverse transform reads it: its low 16 bits, after truncation for
// doubles.
std::int16_t coefficientWord(std::int16_t c) { return c; }
std::int16_t coefficientWord(double c) {
  return static_cast<std::int16_t>(lowSigned16(Wrap32(truncToInt(c))).value());
}

// Each plane in turn, any layouts.
template <class Coef>
void decodePlanes(const kernels::Kernel &kernel, std::uint8_t *image, const ImageLayout &layout, const Coef *coef,
                  const StackLayout &stack, const double *tables, std::size_t tableCount) {
  const Order order = blockOrder(stack);
  const bool rowMajor = order == Order::Row;
  const auto decode = rowMajor ? kernel.decodeBlocksRowMajor : kernel.decodeBlocks;
  const Walk walk(layout, stack);
  const TilesInPlace inPlace(layout, walk, rowMajor);
  // Read straight from the stack where a run's int16 blocks lie one after another.
  const bool direct = std::is_same<Coef, std::int16_t>::value && order != Order::Other &&
                      walk.innerStep == static_cast<std::ptrdiff_t>(kBlockValues);
  alignas(64) std::int16_t words[kChunk * kBlockValues];
  alignas(64) std::uint8_t samples[kChunk * kBlockValues];
  for (std::size_t ch = 0; ch < layout.channels; ++ch) {
    std::uint8_t *plane = image + signedSize(ch) * layout.channelStep;
    const double *table = planeTable(tables, tableCount, ch);
    std::int32_t q[kBlockValues];
    for (std::size_t k = 0; k < kBlockValues; ++k) q[k] = truncToInt(table[rowMajor ? kTransposed.index[k] : k]);
    const Coef *planeCoef = coef + signedSize(ch) * stack.channelStep;
    for (std::size_t o = 0; o < walk.outer(); ++o)
      for (std::size_t first = 0; first < walk.inner(); first += kChunk) {
        const std::size_t count = std::min(kChunk, walk.inner() - first);
        const Coef *firstBlock = planeCoef + blockOffset(stack, walk.br(o, first), walk.bc(o, first), 0);
        const std::int16_t *in = words;
        if constexpr (std::is_same<Coef, std::int16_t>::value) {
          if (direct) in = firstBlock;
        }
        if (in == words)
          for (std::size_t i = 0; i < count; ++i) {
            const Coef *src = planeCoef + blockOffset(stack, walk.br(o, first + i), walk.bc(o, first + i), 0);
            std::int16_t *dst = words + kBlockValues * i;
            for (std::ptrdiff_t c = 0; c < 8; ++c)
              for (std::ptrdiff_t r = 0; r < 8; ++r)
                dst[at(rowMajor, static_cast<std::size_t>(r), static_cast<std::size_t>(c))] =
                    coefficientWord(src[r * stack.rowStep + c * stack.colStep]);
          }
        // Whole tiles straight into the image, the rest (cropped at the edge) scattered.
        const std::size_t whole = inPlace.count(layout, walk, o, first, count);
        if (whole > 0)
          decode(plane + tileOffset(layout, walk.br(o, first), walk.bc(o, first)), inPlace.tileStep, inPlace.lineStep,
                 in, whole, q);
        if (whole < count) {
          decode(samples, kBlockValues, 8, in + kBlockValues * whole, count - whole, q);
          for (std::size_t i = whole; i < count; ++i)
            scatterTile(plane, layout, samples + kBlockValues * (i - whole), rowMajor, walk.br(o, first + i),
                        walk.bc(o, first + i));
        }
      }
  }
}

// Interleaved colour: an image whose rows hold each pixel's C channels side by side
// (colStep C, channelStep 1: NumPy's (H, W, C) in C order, for C of 2..4) and a stack of
// row-major blocks. The kernels' Interleaved entry points read and write such tiles where
// they lie, every channel of a run of tiles in one call, each channel with its own table,
// straight from or into the stack where it holds a run's blocks in their order, channel
// after channel of each tile (NumPy's (rows, cols, C, 8, 8)). The tiles that the image's
// edge cuts go through a strip of whole tiles instead: copied in row by row, the last row
// and the last pixel repeated, or copied out row by row, cropped.
bool interleaved(const ImageLayout &layout, const StackLayout &stack) {
  return layout.channels >= kernels::kMinInterleaved && layout.channels <= kernels::kMaxInterleaved &&
         layout.channelStep == 1 && layout.colStep == static_cast<std::ptrdiff_t>(layout.channels) &&
         blockOrder(stack) == Order::Row;
}

// Whether the stack holds a run's blocks, every channel's, one after another as the
// Interleaved entry points do.
bool stackInTileOrder(const StackLayout &stack, std::size_t channels) {
  return stack.channelStep == static_cast<std::ptrdiff_t>(kBlockValues) &&
         stack.blockColStep == static_cast<std::ptrdiff_t>(kBlockValues * channels);
}

// The whole tiles of the run of `count` tiles from block column `first` in block row br.
std::size_t wholeTilesOfRun(const ImageLayout &layout, std::size_t br, std::size_t first, std::size_t count) {
  const std::size_t whole = 8 * br + 8 <= layout.height ? layout.width / 8 : 0;
  return whole > first ? std::min(count, whole - first) : 0;
}

// A strip of up to kChunk whole tiles of interleaved pixels, 8 rows of `line` bytes.
struct Strip {
  static constexpr std::size_t kLine = 8 * kernels::kMaxInterleaved * kChunk;
  alignas(64) std::uint8_t bytes[8 * kLine];

  // The `count` tiles from block column `first` of block row br, padded: rows past the
  // image's last repeat it, and pixels past its last column repeat that column's pixel.
  void copyIn(const std::uint8_t *image, const ImageLayout &layout, std::size_t br, std::size_t first,
              std::size_t count) {
    const std::size_t c = layout.channels, x0 = 8 * first;
    const std::size_t pixels = std::min(8 * count, layout.width - x0);
    for (std::size_t j = 0; j < 8; ++j) {
      const std::size_t y = std::min(8 * br + j, layout.height - 1);
      const std::uint8_t *from = image + signedSize(y) * layout.rowStep + signedSize(x0 * c);
      std::uint8_t *to = bytes + kLine * j;
      std::memcpy(to, from, pixels * c);
      for (std::size_t x = pixels; x < 8 * count; ++x) std::memcpy(to + x * c, to + (pixels - 1) * c, c);
    }
  }

  // The image's part of the same tiles.
  void copyOut(std::uint8_t *image, const ImageLayout &layout, std::size_t br, std::size_t first,
               std::size_t count) const {
    const std::size_t c = layout.channels, x0 = 8 * first;
    const std::size_t pixels = std::min(8 * count, layout.width - x0);
    const std::size_t rows = std::min<std::size_t>(8, layout.height - 8 * br);
    for (std::size_t j = 0; j < rows; ++j)
      std::memcpy(image + signedSize(8 * br + j) * layout.rowStep + signedSize(x0 * c), bytes + kLine * j, pixels * c);
  }
};

// Every plane's table of whole numbers 1..65535.
void encodeInterleaved(const kernels::Kernel &kernel, std::int16_t *coef, const StackLayout &stack,
                       const std::uint8_t *image, const ImageLayout &layout, const double *tables,
                       std::size_t tableCount) {
  const std::size_t channels = layout.channels;
  QuantTable q[kernels::kMaxInterleaved];
  for (std::size_t ch = 0; ch < channels; ++ch)
    q[ch] = quantTable(planeTable(tables, tableCount, ch), kTransposed.index);
  const bool inPlace = stackInTileOrder(stack, channels);
  const std::size_t blockRows = tilesAlong(layout.height), blockCols = tilesAlong(layout.width);
  Strip strip;
  alignas(64) std::int16_t scratch[kernels::kMaxInterleaved * kChunk * kBlockValues];
  for (std::size_t br = 0; br < blockRows; ++br)
    for (std::size_t first = 0; first < blockCols; first += kChunk) {
      const std::size_t count = std::min(kChunk, blockCols - first);
      const std::size_t whole = wholeTilesOfRun(layout, br, first, count);
      std::int16_t *out = inPlace ? coef + blockOffset(stack, br, first, 0) : scratch;
      if (whole > 0)
        kernel.encodeInterleaved(out, image + tileOffset(layout, br, first), layout.rowStep, whole, channels, q);
      if (whole < count) {
        strip.copyIn(image, layout, br, first + whole, count - whole);
        kernel.encodeInterleaved(out + channels * whole * kBlockValues, strip.bytes, Strip::kLine, count - whole,
                                 channels, q);
      }
      if (inPlace) continue;
      for (std::size_t i = 0; i < count; ++i)
        for (std::size_t ch = 0; ch < channels; ++ch)
          std::memcpy(coef + blockOffset(stack, br, first + i, ch), scratch + kBlockValues * (channels * i + ch),
                      sizeof(std::int16_t) * kBlockValues);
    }
}

template <class Coef>
void decodeInterleaved(const kernels::Kernel &kernel, std::uint8_t *image, const ImageLayout &layout, const Coef *coef,
                       const StackLayout &stack, const double *tables, std::size_t tableCount) {
  const std::size_t channels = layout.channels;
  std::int32_t q[kernels::kMaxInterleaved * kBlockValues];
  for (std::size_t ch = 0; ch < channels; ++ch)
    for (std::size_t k = 0; k < kBlockValues; ++k)
      q[kBlockValues * ch + k] = truncToInt(planeTable(tables, tableCount, ch)[kTransposed.index[k]]);
  const bool inPlace = std::is_same<Coef, std::int16_t>::value && stackInTileOrder(stack, channels);
  const std::size_t blockRows = tilesAlong(layout.height), blockCols = tilesAlong(layout.width);
  Strip strip;
  alignas(64) std::int16_t words[kernels::kMaxInterleaved * kChunk * kBlockValues];
  for (std::size_t br = 0; br < blockRows; ++br)
    for (std::size_t first = 0; first < blockCols; first += kChunk) {
      const std::size_t count = std::min(kChunk, blockCols - first);
      const std::size_t whole = wholeTilesOfRun(layout, br, first, count);
      // The run's blocks in the kernels' order, as 16-bit words.
      const std::int16_t *in = words;
      if constexpr (std::is_same<Coef, std::int16_t>::value) {
        if (inPlace) in = coef + blockOffset(stack, br, first, 0);
      }
      if (in == words)
        for (std::size_t i = 0; i < count; ++i)
          for (std::size_t ch = 0; ch < channels; ++ch) {
            const Coef *src = coef + blockOffset(stack, br, first + i, ch);
            std::int16_t *dst = words + kBlockValues * (channels * i + ch);
            if constexpr (std::is_same<Coef, std::int16_t>::value) {
              std::memcpy(dst, src, sizeof(std::int16_t) * kBlockValues);
            } else {
              for (std::size_t k = 0; k < kBlockValues; ++k) dst[k] = coefficientWord(src[k]);
            }
          }
      if (whole > 0)
        kernel.decodeInterleaved(image + tileOffset(layout, br, first), layout.rowStep, in, whole, channels, q);
      if (whole < count) {
        kernel.decodeInterleaved(strip.bytes, Strip::kLine, in + channels * whole * kBlockValues, count - whole,
                                 channels, q);
        strip.copyOut(image, layout, br, first + whole, count - whole);
      }
    }
}

template <class Coef>
void decodeAny(const kernels::Kernel &kernel, std::uint8_t *image, const ImageLayout &layout, const Coef *coef,
               const StackLayout &stack, const double *tables, std::size_t tableCount) {
  if (layout.height == 0 || layout.width == 0) return;
  if (interleaved(layout, stack)) return decodeInterleaved(kernel, image, layout, coef, stack, tables, tableCount);
  decodePlanes(kernel, image, layout, coef, stack, tables, tableCount);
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

void encodeImage(const kernels::Kernel &kernel, std::int16_t *coef, const StackLayout &stack,
                 const std::uint8_t *image, const ImageLayout &layout, const double *tables, std::size_t tableCount) {
  if (layout.height == 0 || layout.width == 0) return;
  bool fused = true;
  for (std::size_t ch = 0; ch < layout.channels; ++ch)
    fused = fused && rules::firstBadEntry(planeTable(tables, tableCount, ch), kBlockValues) == kBlockValues;
  if (fused && interleaved(layout, stack))
    return encodeInterleaved(kernel, coef, stack, image, layout, tables, tableCount);
  for (std::size_t ch = 0; ch < layout.channels; ++ch) {
    const std::uint8_t *plane = image + signedSize(ch) * layout.channelStep;
    std::int16_t *planeCoef = coef + signedSize(ch) * stack.channelStep;
    const double *table = planeTable(tables, tableCount, ch);
    if (rules::firstBadEntry(table, kBlockValues) == kBlockValues)
      encodePlaneFused(kernel, planeCoef, stack, plane, layout, table);
    else
      encodePlaneDouble(kernel, planeCoef, stack, plane, layout, table);
  }
}

void decodeImage(const kernels::Kernel &kernel, std::uint8_t *image, const ImageLayout &layout,
                 const std::int16_t *coef, const StackLayout &stack, const double *tables, std::size_t tableCount) {
  decodeAny(kernel, image, layout, coef, stack, tables, tableCount);
}

void decodeImage(const kernels::Kernel &kernel, std::uint8_t *image, const ImageLayout &layout, const double *coef,
                 const StackLayout &stack, const double *tables, std::size_t tableCount) {
  decodeAny(kernel, image, layout, coef, stack, tables, tableCount);
}

void encodeImage(std::int16_t *coef, const StackLayout &stack, const std::uint8_t *image, const ImageLayout &layout,
                 const double *tables, std::size_t tableCount) {
  encodeImage(kernels::best(), coef, stack, image, layout, tables, tableCount);
}

void decodeImage(std::uint8_t *image, const ImageLayout &layout, const std::int16_t *coef, const StackLayout &stack,
                 const double *tables, std::size_t tableCount) {
  decodeImage(kernels::best(), image, layout, coef, stack, tables, tableCount);
}

void decodeImage(std::uint8_t *image, const ImageLayout &layout, const double *coef, const StackLayout &stack,
                 const double *tables, std::size_t tableCount) {
  decodeImage(kernels::best(), image, layout, coef, stack, tables, tableCount);
}

}  // namespace blockdct
