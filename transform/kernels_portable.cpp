// The portable kernel: one block at a time on Wrap32, the rules of fixed_point.h and
// butterflies.h applied run by run. Every other kernel must give its bits. A row-major
// block is the same block with its runs read and written in the other places.
#include <array>
#include <cstdint>

#include "block.h"
#include "block_runs.h"
#include "butterflies.h"
#include "kernel.h"
#include "quantise.h"

namespace blockdct::kernels {
namespace {

// A quantisation table truncated to 32-bit words, once for any number of blocks.
using TableWords = std::array<Wrap32, kBlockValues>;

TableWords truncTable(const double *table) {
  TableWords q;
  for (std::size_t k = 0; k < kBlockValues; ++k) q[k] = Wrap32(truncToInt(table[k]));
  return q;
}

// Where host column u and host row p of a block lie in its storage.
struct ColumnMajor {
  static constexpr RunPlace column(int u) { return contiguous(u); }
  static constexpr RunPlace row(int p) { return strided(p); }
};
struct RowMajor {
  static constexpr RunPlace column(int u) { return strided(u); }
  static constexpr RunPlace row(int p) { return contiguous(p); }
};

// The forward transform of a block of words, in place.
template <class Layout>
void fdctWords(Wrap32 *w) {
  // Columns first, then rows: each pass rounds, so the order is part of the result.
  for (int u = 0; u < 8; ++u) storeRun(w, Layout::column(u), fdctPass1(loadRun(w, Layout::column(u))));
  for (int p = 0; p < 8; ++p) storeRun(w, Layout::row(p), fdctPass2(loadRun(w, Layout::row(p))));
}

template <class Layout>
void fdctBlock(double *out, const double *in) {
  Wrap32 w[kBlockValues];
  for (std::size_t k = 0; k < kBlockValues; ++k) w[k] = Wrap32(truncToInt(in[k]));
  fdctWords<Layout>(w);
  for (std::size_t k = 0; k < kBlockValues; ++k) out[k] = w[k].value();
}

// True when positions 1..7 of the run are all zero.
bool acAllZero(const Run<Wrap32> &run) {
  for (std::size_t j = 1; j < 8; ++j)
    if (!(run[j] == Wrap32(0))) return false;
  return true;
}

// The inverse transform of the 16-bit coefficients `c` into samples `s`; the table is
// stored as the blocks are.
template <class Layout>
void idctWords(Wrap32 *s, const Wrap32 *c, const Wrap32 *q) {
  Wrap32 w[kBlockValues];
  // Rows first, then columns, the opposite of the forward order.
  for (int p = 0; p < 8; ++p) {
    const Run<Wrap32> cr = loadRun(c, Layout::row(p)), qr = loadRun(q, Layout::row(p));
    Run<Wrap32> x;
    for (std::size_t j = 0; j < 8; ++j) x[j] = cr[j] * qr[j];
    // The shortcut tests the coefficients, not their products with the table.
    if (acAllZero(cr))
      x.fill(idctPass1Flat(x[0]));
    else
      x = idctPass1(x);
    storeRun(w, Layout::row(p), x);
  }
  for (int u = 0; u < 8; ++u) {
    Run<Wrap32> y = loadRun(w, Layout::column(u));
    if (acAllZero(y))
      y.fill(idctPass2Flat(y[0]));
    else
      y = idctPass2(y);
    storeRun(s, Layout::column(u), y);
  }
}

template <class Layout>
void idctBlock(double *out, const double *coef, const TableWords &q) {
  Wrap32 c[kBlockValues], s[kBlockValues];
  for (std::size_t k = 0; k < kBlockValues; ++k) c[k] = lowSigned16(Wrap32(truncToInt(coef[k])));
  idctWords<Layout>(s, c, q.data());
  for (std::size_t k = 0; k < kBlockValues; ++k) out[k] = s[k].value();
}

// Where position k of a block of samples lies from the block's first.
std::ptrdiff_t sampleAt(std::size_t k, std::ptrdiff_t lineStep) {
  return static_cast<std::ptrdiff_t>(k / 8) * lineStep + static_cast<std::ptrdiff_t>(k % 8);
}

template <class Layout>
void encodeEach(std::int16_t *out, const std::uint8_t *samples, std::ptrdiff_t blockStep, std::ptrdiff_t lineStep,
                std::size_t count, const QuantTable &table) {
  for (std::size_t b = 0; b < count; ++b, out += kBlockValues) {
    const std::uint8_t *block = samples + static_cast<std::ptrdiff_t>(b) * blockStep;
    Wrap32 w[kBlockValues];
    for (std::size_t k = 0; k < kBlockValues; ++k) w[k] = Wrap32(block[sampleAt(k, lineStep)] - 128);
    fdctWords<Layout>(w);
    for (std::size_t k = 0; k < kBlockValues; ++k) out[k] = quantiseWhole(w[k].value(), table, k);
  }
}

template <class Layout>
void decodeEach(std::uint8_t *samples, std::ptrdiff_t blockStep, std::ptrdiff_t lineStep, const std::int16_t *coef,
                std::size_t count, const std::int32_t *table) {
  TableWords q;
  for (std::size_t k = 0; k < kBlockValues; ++k) q[k] = Wrap32(table[k]);
  for (std::size_t b = 0; b < count; ++b, coef += kBlockValues) {
    std::uint8_t *block = samples + static_cast<std::ptrdiff_t>(b) * blockStep;
    Wrap32 c[kBlockValues], s[kBlockValues];
    for (std::size_t k = 0; k < kBlockValues; ++k) c[k] = Wrap32(coef[k]);
    idctWords<Layout>(s, c, q.data());
    // Samples are 0..255.
    for (std::size_t k = 0; k < kBlockValues; ++k)
      block[sampleAt(k, lineStep)] = static_cast<std::uint8_t>(s[k].value());
  }
}

// Position k of channel ch of a tile of `channels` interleaved channels, from the tile's
// first byte.
std::ptrdiff_t interleavedAt(std::size_t k, std::ptrdiff_t lineStep, std::size_t channels, std::size_t ch) {
  return static_cast<std::ptrdiff_t>(k / 8) * lineStep + static_cast<std::ptrdiff_t>(channels * (k % 8) + ch);
}

void encodeInterleaved(std::int16_t *out, const std::uint8_t *samples, std::ptrdiff_t lineStep, std::size_t tiles,
                       std::size_t channels, const QuantTable *tables) {
  for (std::size_t t = 0; t < tiles; ++t)
    for (std::size_t ch = 0; ch < channels; ++ch, out += kBlockValues) {
      const std::uint8_t *tile = samples + 8 * channels * t;
      Wrap32 w[kBlockValues];
      for (std::size_t k = 0; k < kBlockValues; ++k)
        w[k] = Wrap32(tile[interleavedAt(k, lineStep, channels, ch)] - 128);
      fdctWords<RowMajor>(w);
      for (std::size_t k = 0; k < kBlockValues; ++k) out[k] = quantiseWhole(w[k].value(), tables[ch], k);
    }
}

void decodeInterleaved(std::uint8_t *samples, std::ptrdiff_t lineStep, const std::int16_t *coef, std::size_t tiles,
                       std::size_t channels, const std::int32_t *tables) {
  for (std::size_t t = 0; t < tiles; ++t)
    for (std::size_t ch = 0; ch < channels; ++ch, coef += kBlockValues) {
      std::uint8_t *tile = samples + 8 * channels * t;
      Wrap32 c[kBlockValues], q[kBlockValues], s[kBlockValues];
      for (std::size_t k = 0; k < kBlockValues; ++k) {
        c[k] = Wrap32(coef[k]);
        q[k] = Wrap32(tables[kBlockValues * ch + k]);
      }
      idctWords<RowMajor>(s, c, q);
      for (std::size_t k = 0; k < kBlockValues; ++k)
        tile[interleavedAt(k, lineStep, channels, ch)] = static_cast<std::uint8_t>(s[k].value());
    }
}

void quantiseBlocks(std::int16_t *out, const std::int32_t *y, std::size_t count, const QuantTable &table) {
  for (std::size_t i = 0; i < count * kBlockValues; ++i) out[i] = quantiseWhole(y[i], table, i % kBlockValues);
}

// Each block is read whole before it is written, so the output may be the input.
template <class Layout>
void fdctEach(double *out, const double *in, std::size_t count) {
  for (std::size_t b = 0; b < count; ++b) fdctBlock<Layout>(out + b * kBlockValues, in + b * kBlockValues);
}

template <class Layout>
void idctEach(double *out, const double *coef, const double *table, std::size_t count) {
  // Truncated once, and before the first block's output, which may be the table itself.
  const TableWords q = truncTable(table);
  for (std::size_t b = 0; b < count; ++b) idctBlock<Layout>(out + b * kBlockValues, coef + b * kBlockValues, q);
}

bool runs() { return true; }

void fdctBlocks(double *out, const double *in, std::size_t count) { fdctEach<ColumnMajor>(out, in, count); }

void idctBlocks(double *out, const double *coef, const double *table, std::size_t count) {
  idctEach<ColumnMajor>(out, coef, table, count);
}

void fdctBlocksRowMajor(double *out, const double *in, std::size_t count) { fdctEach<RowMajor>(out, in, count); }

void idctBlocksRowMajor(double *out, const double *coef, const double *table, std::size_t count) {
  idctEach<RowMajor>(out, coef, table, count);
}

}  // namespace

extern const Kernel portable = {"portable",
                                runs,
                                fdctBlocks,
                                idctBlocks,
                                fdctBlocksRowMajor,
                                idctBlocksRowMajor,
                                encodeEach<ColumnMajor>,
                                encodeEach<RowMajor>,
                                decodeEach<ColumnMajor>,
                                decodeEach<RowMajor>,
                                quantiseBlocks,
                                encodeInterleaved,
                                decodeInterleaved};

}  // namespace blockdct::kernels
