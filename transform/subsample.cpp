#include "subsample.h"

#include <algorithm>
#include <type_traits>

namespace blockdct {
namespace {

constexpr std::size_t kBlockSide = 8;

const double *tableOf(const double *tables, std::size_t tableCount, std::size_t plane) {
  return tables + kBlockValues * (tableCount == 1 ? 0 : plane);
}

std::ptrdiff_t offset(std::size_t index, std::ptrdiff_t step) { return static_cast<std::ptrdiff_t>(index) * step; }

std::size_t magnitude(std::ptrdiff_t step) {
  return step < 0 ? std::size_t{0} - static_cast<std::size_t>(step) : static_cast<std::size_t>(step);
}

// Plane p of `layout` as an image of its own.
ImageLayout planeOf(const ImageLayout &layout) {
  return {layout.height, layout.width, 1, layout.rowStep, layout.colStep, 0};
}

// A chroma plane and its image plane walked by lines: the image's rows where its column step
// is the smaller, its columns otherwise, so that a line's samples are the closest together.
// Counts and factors are along and across the lines: a factor is 2 where the chroma plane
// has half the image's samples that way, 1 where it has all of them.
struct Lines {
  bool rows;                            // lines are rows
  std::ptrdiff_t lineStep, sampleStep;  // the image's, from line to line and along a line
  std::size_t imageLines, imageLength;  // the image's lines and samples on a line
  std::size_t chromaLines, chromaLength;
  std::size_t lineFactor, sampleFactor;
};

Lines linesOf(const ImageLayout &layout, Subsampling s) {
  const PlaneSize chroma = subsampledPlane(layout.height, layout.width, s, 1);
  const std::size_t down = s == Subsampling::both ? 2 : 1;
  if (magnitude(layout.colStep) <= magnitude(layout.rowStep))
    return {true, layout.rowStep, layout.colStep, layout.height, layout.width, chroma.height, chroma.width, down, 2};
  return {false, layout.colStep, layout.rowStep, layout.width, layout.height, chroma.width, chroma.height, 2, down};
}

// Samples a piece of a chroma plane holds, on the stack: 8 lines of up to 32 blocks.
constexpr std::size_t kPieceLength = 32 * kBlockSide;

// A piece: `lines` chroma lines from `firstLine`, `length` samples along each from
// `firstSample`, held line after line; `at` is its first block in the plane's stack.
struct Piece {
  std::size_t firstLine, lines, firstSample, length;
  std::ptrdiff_t at;
};

// The piece's samples as an image: by rows where lines are rows, by columns otherwise.
ImageLayout pieceLayout(const Lines &g, const Piece &piece) {
  if (g.rows) return {piece.lines, piece.length, 1, static_cast<std::ptrdiff_t>(piece.length), 1, 0};
  return {piece.length, piece.lines, 1, 1, static_cast<std::ptrdiff_t>(piece.length), 0};
}

// Every piece of the chroma plane once, a block line (8 lines) at a time, handed to `work`.
// A piece ends where a block does and the plane's last line and sample are a last piece's,
// so each block is padded as the whole plane's would be.
template <class Work>
void forEachPiece(const Lines &g, const StackLayout &stack, Work work) {
  const std::ptrdiff_t lineBlockStep = g.rows ? stack.blockRowStep : stack.blockColStep;
  const std::ptrdiff_t sampleBlockStep = g.rows ? stack.blockColStep : stack.blockRowStep;
  for (std::size_t first = 0; first < g.chromaLines; first += kBlockSide) {
    const std::size_t lines = std::min(kBlockSide, g.chromaLines - first);
    for (std::size_t along = 0; along < g.chromaLength; along += kPieceLength) {
      const std::size_t length = std::min(kPieceLength, g.chromaLength - along);
      work(Piece{first, lines, along, length,
                 offset(first / kBlockSide, lineBlockStep) + offset(along / kBlockSide, sampleBlockStep)});
    }
  }
}

// Calls `run` with the step along a line as a constant where it is one of the hosts'
// layouts' (1, or 3 for interleaved Y, Cb, Cr), so that the loops on a line are compiled
// for it (and vectorised at the unit step); as a variable for any other layout.
template <class Run>
void withStep(std::ptrdiff_t step, Run run) {
  if (step == 1)
    run(std::integral_constant<std::ptrdiff_t, 1>{});
  else if (step == 3)
    run(std::integral_constant<std::ptrdiff_t, 3>{});
  else
    run(step);
}

// The loops on one line. `m` counts the image's samples on it that the piece covers, 2n
// for n chroma samples, or 2n - 1 where the image's line ends within the last group; that
// group is done after the loop, so that the loop has no test but its own.

// out[j] = (a[2j] + a[2j + 1] + b[2j] + b[2j + 1] + 2) >> 2 for lines a and b (b = a for a
// group of one line: the 2x1 mean, since (2a + 2b + 2) >> 2 = (a + b + 1) >> 1).
template <class Step>
void meansAlong(std::uint8_t *out, const std::uint8_t *a, const std::uint8_t *b, std::size_t m, Step k) {
  const std::size_t pairs = m / 2;
  for (std::size_t j = 0; j < pairs; ++j) {
    const std::ptrdiff_t at = offset(2 * j, k);
    out[j] = static_cast<std::uint8_t>((a[at] + a[at + k] + b[at] + b[at + k] + 2) >> 2);
  }
  if (m % 2 != 0) {
    const std::ptrdiff_t at = offset(m - 1, k);
    out[pairs] = static_cast<std::uint8_t>((a[at] + b[at] + 1) >> 1);
  }
}

// out[j] = (a[j] + b[j] + 1) >> 1: a group of two lines, one sample along each.
template <class Step>
void meansAcross(std::uint8_t *out, const std::uint8_t *a, const std::uint8_t *b, std::size_t m, Step k) {
  for (std::size_t j = 0; j < m; ++j) out[j] = static_cast<std::uint8_t>((a[offset(j, k)] + b[offset(j, k)] + 1) >> 1);
}

// line[2j] = line[2j + 1] = in[j].
template <class Step>
void repeatAlong(std::uint8_t *line, const std::uint8_t *in, std::size_t m, Step k) {
  const std::size_t pairs = m / 2;
  for (std::size_t j = 0; j < pairs; ++j) {
    const std::ptrdiff_t at = offset(2 * j, k);
    line[at] = in[j];
    line[at + k] = in[j];
  }
  if (m % 2 != 0) line[offset(m - 1, k)] = in[pairs];
}

// line[j] = in[j].
template <class Step>
void copyAlong(std::uint8_t *line, const std::uint8_t *in, std::size_t m, Step k) {
  for (std::size_t j = 0; j < m; ++j) line[offset(j, k)] = in[j];
}

// The first image sample along a line that the piece covers, and how many it covers.
std::size_t imageStart(const Lines &g, const Piece &piece) { return g.sampleFactor * piece.firstSample; }
std::size_t imageCount(const Lines &g, const Piece &piece) {
  return std::min(g.sampleFactor * (piece.firstSample + piece.length), g.imageLength) - imageStart(g, piece);
}

// The piece's chroma samples, each the mean of its group of image samples, the image's last
// line or sample repeated where a group runs past it.
void downsample(std::uint8_t *out, const std::uint8_t *plane, const Lines &g, const Piece &piece) {
  const std::ptrdiff_t start = offset(imageStart(g, piece), g.sampleStep);
  const std::size_t m = imageCount(g, piece);
  withStep(g.sampleStep, [&](auto k) {
    for (std::size_t i = 0; i < piece.lines; ++i) {
      const std::size_t u0 = g.lineFactor * (piece.firstLine + i),
                        u1 = std::min(u0 + g.lineFactor - 1, g.imageLines - 1);
      const std::uint8_t *a = plane + offset(u0, g.lineStep) + start, *b = plane + offset(u1, g.lineStep) + start;
      if (g.sampleFactor == 2)
        meansAlong(out + i * piece.length, a, b, m, k);
      else
        meansAcross(out + i * piece.length, a, b, m, k);
    }
  });
}

// The piece's chroma samples, each repeated into its group of the image, cropped at the
// image's last line and sample.
void upsample(std::uint8_t *plane, const std::uint8_t *in, const Lines &g, const Piece &piece) {
  const std::ptrdiff_t start = offset(imageStart(g, piece), g.sampleStep);
  const std::size_t m = imageCount(g, piece);
  withStep(g.sampleStep, [&](auto k) {
    for (std::size_t i = 0; i < piece.lines; ++i) {
      const std::size_t u0 = g.lineFactor * (piece.firstLine + i), end = std::min(u0 + g.lineFactor, g.imageLines);
      for (std::size_t u = u0; u < end; ++u) {
        std::uint8_t *line = plane + offset(u, g.lineStep) + start;
        if (g.sampleFactor == 2)
          repeatAlong(line, in + i * piece.length, m, k);
        else
          copyAlong(line, in + i * piece.length, m, k);
      }
    }
  });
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
    const Lines g = linesOf(layout, s);
    std::uint8_t samples[kBlockSide * kPieceLength];
    forEachPiece(g, stacks[p], [&](const Piece &piece) {
      downsample(samples, plane, g, piece);
      encodeImage(coef[p] + piece.at, stacks[p], samples, pieceLayout(g, piece), table, 1);
    });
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
    const Lines g = linesOf(layout, s);
    std::uint8_t samples[kBlockSide * kPieceLength];
    forEachPiece(g, stacks[p], [&](const Piece &piece) {
      decodeImage(samples, pieceLayout(g, piece), coef[p] + piece.at, stacks[p], table, 1);
      upsample(plane, samples, g, piece);
    });
  }
}

}  // namespace blockdct
