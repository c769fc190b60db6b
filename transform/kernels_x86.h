// The batch loops of the x86 kernels, written once over an instruction set's traits: the
// passes and their flat-block shortcuts, the loop that overlaps one group of blocks with
// the next, the prefetch, the choice of streaming stores and of the 16-bit table, and the
// entry points of the table that kernel.h describes.
//
// Included only by kernels_avx2.cpp and kernels_avx512.cpp, between their BLOCKDCT_<ISA>_BEGIN
// and BLOCKDCT_<ISA>_END, so that every function and lambda here is compiled for that file's
// instruction set. Everything here lies in an unnamed namespace: each kernel's object has
// its own copies, with internal linkage, and none can be the one that the linker keeps for
// the portable path (tests/kernel_symbols_test.sh).
//
// A kernel's traits V give, as static members:
//   Lane, Rows, Mask      its lane type (lane.h), Run<Lane>, and a set of lanes
//   kBlocks               blocks per vector: 1, or 2 with block A in the low half of each
//                         vector and block B in the high half
//   kPrefetchBlocks       how many blocks ahead a batch's input is fetched into the caches
//   kPrefetchInCache      whether it is fetched when the output is not streamed
//   kStreamingBlocks      the count from which the batch transforms stream their output past
//   kStreamingAlignment   the caches, on an output aligned to this many bytes
//   kDecodeTable16        whether decoding takes the 16-bit table's multiply-add where the
//                         table allows, or multiplies the 16-bit coefficients by 32-bit words
//   runs()                the processor check
//   transpose(r)          each block's transpose: row j holds lane j of every input row
//   loadTruncated(a, b), loadWords(a, b), loadSamples(a, b, lineStep), loadCoefficients(a, b)
//                         the rows of a group, whose first block is at a and last at b (a
//                         again where the group has one block), from doubles truncated as
//                         truncToInt does, 32-bit words, 8-bit samples less 128 and 16-bit
//                         coefficients
//   loadInterleaved<C, Inner>(a, chA, b, chB, lineStep)
//                         the same from channel chA of the tile at a and channel chB of the
//                         tile at b, of C interleaved channels (channelWords)
//   zeroAcLanes<Low16>(r) the lanes whose positions 1..7 are zero (in their low 16 bits alone,
//                         for Low16)
//   allLanes(m), anyLane(m), select(m, flat, v)
//   madd16(c, q16)        lowSigned16(c) * q, where q16 holds q in its lanes' low 16 bits
//   fits16(q), low16(v)   whether every entry lies in -32768..32767; v's low 16 bits alone
//   Writer<Streaming>     a batch's output of doubles, and its finish()
//   storeDoubles<Transposed>(writer, a, whole, rows)
//                         the rows of the group from block a, or of their transposes, as
//                         doubles; `whole` false where block B only repeats block A
//   TableRows, tableRows(table), tableRows(tableA, tableB), storeQuantised(a, b, whole, y, t),
//   storeSamples(a, b, whole, lineStep, s)
//                         the codec's quantisation, by one table or by block A's and block
//                         B's, and its 8-bit samples
//   storePackedSamples(block, s)
//                         with one block a vector, its samples as storeTile reads them
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include <immintrin.h>

#include "block.h"
#include "butterflies.h"
#include "kernel.h"
#include "quantise.h"

namespace blockdct::kernels {
namespace {

template <class V, bool Transposed>
BLOCKDCT_INLINE typename V::Rows transposedIf(const typename V::Rows &r) {
  if constexpr (Transposed)
    return V::transpose(r);
  else
    return r;
}

// Per lane: the flat value at every position where `flat` is set, the butterfly's result
// elsewhere. The butterfly is skipped when every lane is flat.
template <class V, class Butterfly>
BLOCKDCT_INLINE typename V::Rows flatOr(typename V::Mask flat, typename V::Lane value, const typename V::Rows &x,
                                        Butterfly butterfly) {
  typename V::Rows out;
  // A loop, not std::array::fill: a library function instantiated here could be the copy
  // that the linker keeps for the portable path too.
  if (V::allLanes(flat)) {
    BLOCKDCT_UNROLL for (auto &v : out) v = value;
    return out;
  }
  out = butterfly(x);
  if (V::anyLane(flat)) BLOCKDCT_UNROLL for (auto &v : out) v = V::select(flat, value, v);
  return out;
}

// Each transform is cut between its passes: the loops below start a group's first pass
// before they finish the group before it, so that the two groups' independent work
// overlaps in the processor. The forward transform wants each host column across the
// lanes for its first pass and each host row for its second, the inverse the other way
// round; the transposes stand where the block's storage order does not give that. Each
// first pass takes the rows of a row-major block (forward) or of a column-major one
// (inverse) in storage order, and each second pass gives the rows of the other.
template <class V>
BLOCKDCT_INLINE typename V::Rows fdctFirstPass(const typename V::Rows &x) {
  return V::transpose(fdctPass1(x));
}

// How the first inverse pass dequantises: coefficients whose low 16 bits alone count by a
// table of 32-bit words (Wide) or of 16-bit entries that low16 has left (Table16), or
// coefficients already in -32768..32767 by a table of 32-bit words (Words).
enum class Dequantise { Wide, Table16, Words };

// `q` is the table as the first pass wants it: lane p of row j for row p, column j. The
// shortcut tests the coefficients, not their products with the table.
template <class V, Dequantise How>
BLOCKDCT_INLINE typename V::Rows idctFirstPass(const typename V::Rows &c, const typename V::Rows &q) {
  typename V::Rows x;
  BLOCKDCT_UNROLL for (std::size_t j = 0; j < 8; ++j) {
    if constexpr (How == Dequantise::Table16)
      x[j] = V::madd16(c[j], q[j]);
    else if constexpr (How == Dequantise::Wide)
      x[j] = lowSigned16(c[j]) * q[j];
    else
      x[j] = c[j] * q[j];
  }
  return V::transpose(flatOr<V>(V::template zeroAcLanes<How != Dequantise::Words>(c), idctPass1Flat(x[0]), x,
                                idctPass1<typename V::Lane>));
}

template <class V>
BLOCKDCT_INLINE typename V::Rows idctSecondPass(const typename V::Rows &w) {
  return flatOr<V>(V::template zeroAcLanes<false>(w), idctPass2Flat(w[0]), w, idctPass2<typename V::Lane>);
}

// Calls run(q, std::true_type()) with q's entries in their lanes' low halves when every
// entry lies in -32768..32767, so that the first pass multiplies 16-bit pairs (a product
// of two 16-bit values is exact in 32 bits), and run(q, std::false_type()) otherwise.
template <class V, class Run>
void withTable16OrNot(typename V::Rows q, Run run) {
  if (!V::fits16(q)) {
    run(q, std::false_type());
  } else {
    for (auto &v : q) v = V::low16(v);
    run(q, std::true_type());
  }
}

// The groups of a batch: kBlocks blocks from block a on, and for a count that is not a
// multiple of kBlocks a last group whose block B is its block A again. Runs first(a, b)
// on the next group (b its last block) before second(a, whole, rows) finishes the group
// before it (`whole` false where block B only repeats A). The next group is read before
// the one before it is written, which is safe when the output is the input itself.
template <class V, class First, class Second>
BLOCKDCT_INLINE void overlapGroups(std::size_t count, First first, Second second) {
  static_assert(V::kBlocks == 1 || V::kBlocks == 2, "one block per vector or two");
  if (count == 0) return;
  const auto group = [&first, count](std::size_t a) BLOCKDCT_LAMBDA_INLINE {
    return first(a, a + V::kBlocks - 1 < count ? a + V::kBlocks - 1 : a);
  };
  typename V::Rows w = group(0);
  std::size_t a = 0;
  for (; a + V::kBlocks < count; a += V::kBlocks) {
    const typename V::Rows next = group(a + V::kBlocks);
    second(a, true, w);
    w = next;
  }
  second(a, a + V::kBlocks - 1 < count, w);
}

// Fetches block b of `in` into the caches when the batch has one: a pointer past the
// input's end would be undefined.
BLOCKDCT_INLINE void prefetchBlock(const double *in, std::size_t b, std::size_t count) {
  if (b >= count) return;
  const char *bytes = reinterpret_cast<const char *>(in + b * kBlockValues);
  BLOCKDCT_UNROLL for (std::size_t line = 0; line < 8; ++line) _mm_prefetch(bytes + 64 * line, _MM_HINT_T0);
}

// The group from block a fetched kPrefetchBlocks ahead, where the kernel fetches at all.
template <class V, bool Streaming>
BLOCKDCT_INLINE void prefetchGroup(const double *in, std::size_t a, std::size_t count) {
  if constexpr (Streaming || V::kPrefetchInCache)
    BLOCKDCT_UNROLL for (std::size_t i = 0; i < V::kBlocks; ++i) prefetchBlock(in, a + V::kPrefetchBlocks + i, count);
}

template <class V>
bool streams(const double *out, std::size_t count) {
  return count >= V::kStreamingBlocks && reinterpret_cast<std::uintptr_t>(out) % V::kStreamingAlignment == 0;
}

template <class V, bool RowMajor, bool Streaming>
void fdctEach(double *out, const double *in, std::size_t count) {
  typename V::template Writer<Streaming> writer(out);
  overlapGroups<V>(
      count,
      [in, count](std::size_t a, std::size_t b) BLOCKDCT_LAMBDA_INLINE {
        prefetchGroup<V, Streaming>(in, a, count);
        return fdctFirstPass<V>(
            transposedIf<V, !RowMajor>(V::loadTruncated(in + a * kBlockValues, in + b * kBlockValues)));
      },
      [&writer](std::size_t a, bool whole, const typename V::Rows &w)
          BLOCKDCT_LAMBDA_INLINE { V::template storeDoubles<RowMajor>(writer, a, whole, fdctPass2(w)); });
  writer.finish();
}

template <class V, bool RowMajor, bool Table16, bool Streaming>
void idctEach(double *out, const double *coef, const typename V::Rows &q, std::size_t count) {
  typename V::template Writer<Streaming> writer(out);
  overlapGroups<V>(
      count,
      [coef, &q, count](std::size_t a, std::size_t b) BLOCKDCT_LAMBDA_INLINE {
        prefetchGroup<V, Streaming>(coef, a, count);
        return idctFirstPass < V, Table16 ? Dequantise::Table16
                                          : Dequantise::Wide > (transposedIf<V, RowMajor>(V::loadTruncated(
                                                                    coef + a * kBlockValues, coef + b * kBlockValues)),
                                                                q);
      },
      [&writer](std::size_t a, bool whole, const typename V::Rows &w)
          BLOCKDCT_LAMBDA_INLINE { V::template storeDoubles<!RowMajor>(writer, a, whole, idctSecondPass<V>(w)); });
  writer.finish();
}

template <class V, bool RowMajor>
void fdctAny(double *out, const double *in, std::size_t count) {
  if (streams<V>(out, count))
    fdctEach<V, RowMajor, true>(out, in, count);
  else
    fdctEach<V, RowMajor, false>(out, in, count);
}

template <class V, bool RowMajor, bool Table16>
void idctStreamsOrNot(double *out, const double *coef, const typename V::Rows &q, std::size_t count) {
  if (streams<V>(out, count))
    idctEach<V, RowMajor, Table16, true>(out, coef, q, count);
  else
    idctEach<V, RowMajor, Table16, false>(out, coef, q, count);
}

template <class V, bool RowMajor>
void idctAny(double *out, const double *coef, const double *table, std::size_t count) {
  // Read before the first block's output, which may be the table itself.
  const typename V::Rows q = transposedIf<V, RowMajor>(V::loadTruncated(table, table));
  withTable16OrNot<V>(q, [&](const typename V::Rows &t, auto table16) BLOCKDCT_LAMBDA_INLINE {
    idctStreamsOrNot<V, RowMajor, decltype(table16)::value>(out, coef, t, count);
  });
}

// The codec's blocks: row j of a block of 8-bit samples or 16-bit coefficients is its
// storage positions 8j..8j+7, as for doubles; a block's rows of samples lie lineStep apart.
template <class V, bool RowMajor>
void encodeEach(std::int16_t *out, const std::uint8_t *samples, std::ptrdiff_t blockStep, std::ptrdiff_t lineStep,
                std::size_t count, const QuantTable &table) {
  const typename V::TableRows t = V::tableRows(table);
  const auto block = [samples, blockStep](std::size_t b)
                         BLOCKDCT_LAMBDA_INLINE { return samples + static_cast<std::ptrdiff_t>(b) * blockStep; };
  overlapGroups<V>(
      count,
      [&block, lineStep](std::size_t a, std::size_t b) BLOCKDCT_LAMBDA_INLINE {
        return fdctFirstPass<V>(transposedIf<V, !RowMajor>(V::loadSamples(block(a), block(b), lineStep)));
      },
      [out, &t](std::size_t a, bool whole, const typename V::Rows &w) BLOCKDCT_LAMBDA_INLINE {
        V::storeQuantised(out + a * kBlockValues, out + (a + 1) * kBlockValues, whole,
                          transposedIf<V, RowMajor>(fdctPass2(w)), t);
      });
}

template <class V, bool RowMajor, Dequantise How>
void decodeGroups(std::uint8_t *samples, std::ptrdiff_t blockStep, std::ptrdiff_t lineStep, const std::int16_t *coef,
                  std::size_t count, const typename V::Rows &q) {
  overlapGroups<V>(
      count,
      [coef, &q](std::size_t a, std::size_t b) BLOCKDCT_LAMBDA_INLINE {
        return idctFirstPass<V, How>(
            transposedIf<V, RowMajor>(V::loadCoefficients(coef + a * kBlockValues, coef + b * kBlockValues)), q);
      },
      [samples, blockStep, lineStep](std::size_t a, bool whole, const typename V::Rows &w) BLOCKDCT_LAMBDA_INLINE {
        std::uint8_t *first = samples + static_cast<std::ptrdiff_t>(a) * blockStep;
        // Block a + 1 only where the group has it: a step past the image would be undefined.
        V::storeSamples(first, V::kBlocks > 1 && whole ? first + blockStep : first, whole, lineStep,
                        transposedIf<V, !RowMajor>(idctSecondPass<V>(w)));
      });
}

// The coefficients are 16-bit: a kernel whose traits ask for it (kDecodeTable16) takes the
// 16-bit table's multiply-add where the table allows, the others the 32-bit product.
template <class V, bool RowMajor>
void decodeEach(std::uint8_t *samples, std::ptrdiff_t blockStep, std::ptrdiff_t lineStep, const std::int16_t *coef,
                std::size_t count, const std::int32_t *table) {
  const typename V::Rows q = transposedIf<V, RowMajor>(V::loadWords(table, table));
  if constexpr (V::kDecodeTable16) {
    withTable16OrNot<V>(q, [&](const typename V::Rows &t, auto table16) BLOCKDCT_LAMBDA_INLINE {
      decodeGroups<V, RowMajor, decltype(table16)::value ? Dequantise::Table16 : Dequantise::Wide>(
          samples, blockStep, lineStep, coef, count, t);
    });
  } else {
    decodeGroups<V, RowMajor, Dequantise::Words>(samples, blockStep, lineStep, coef, count, q);
  }
}

template <class V>
void quantiseBlocks(std::int16_t *out, const std::int32_t *y, std::size_t count, const QuantTable &table) {
  const typename V::TableRows t = V::tableRows(table);
  for (std::size_t a = 0; a < count; a += V::kBlocks) {
    const bool whole = a + V::kBlocks - 1 < count;
    const std::int32_t *blockA = y + a * kBlockValues;
    const std::int32_t *blockB = V::kBlocks > 1 && whole ? blockA + kBlockValues : blockA;
    V::storeQuantised(out + a * kBlockValues, out + (a + 1) * kBlockValues, whole, V::loadWords(blockA, blockB), t);
  }
}

// Interleaved channels. A tile's storage row j is 8C bytes, pixel x's C channels side by
// side, and the tiles of a call lie side by side. Both directions move the bytes with
// shuffles within each 128-bit half of a vector, which take no more of the processor's
// shuffle units than the plain loads and stores do: pixels 0..3 in the low half, 4..7 in
// the high half. Inner, for a tile that has a neighbour on either side in the call, a half
// may reach a few bytes into the neighbours' rows, so that one load or store serves the
// whole row where otherwise it takes two; the last tile of a call is written, and the first
// and the last are read, within their own rows.

// A shuffle's 32 bytes, in the order _mm256_shuffle_epi8 reads them; -128 gives a zero.
struct ByteShuffle {
  alignas(32) std::int8_t index[32];
};

// A free function, not a lambda: on i386 GCC gives a lambda that returns a vector the
// calling convention of code without SSE.
BLOCKDCT_INLINE __m256i byteShuffle(const ByteShuffle &s) {
  return _mm256_load_si256(reinterpret_cast<const __m256i *>(s.index));
}

// The 16 bytes of a row of C-channel pixels that each half of a vector is loaded from, by
// their first byte's offset from the row's: each holds 4 pixels, 0..3 or 4..7. With
// high - low = 16 one 32-byte load takes both; for C = 3 that reaches 4 bytes before the
// row and 4 after it.
template <std::size_t C, bool Inner>
struct LoadHalves {
  static_assert(C >= 2 && C <= 4, "2, 3 or 4 channels");
  static constexpr std::ptrdiff_t low = C == 3 && Inner ? -4 : 0;
  static constexpr std::ptrdiff_t high = C == 2 ? 0 : C == 4 ? 16 : Inner ? 12 : 8;
};

// For each channel, the shuffle that takes its samples from the two halves, each as a
// 32-bit word.
template <std::size_t C, bool Inner>
struct WordsOfChannels {
  ByteShuffle channel[C];
  constexpr WordsOfChannels() : channel() {
    using H = LoadHalves<C, Inner>;
    for (std::size_t ch = 0; ch < C; ++ch) {
      for (std::int8_t &b : channel[ch].index) b = -128;
      for (std::size_t x = 0; x < 8; ++x) {
        const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(C * x + ch);
        channel[ch].index[4 * x] = static_cast<std::int8_t>(at - (x < 4 ? H::low : H::high));
      }
    }
  }
};
template <std::size_t C, bool Inner>
constexpr WordsOfChannels<C, Inner> kWordsOfChannels{};

// Channel ch's 8 samples of the row of pixels at `row`, as eight 32-bit words.
template <std::size_t C, bool Inner>
BLOCKDCT_INLINE __m256i channelWords(const std::uint8_t *row, std::size_t ch) {
  using H = LoadHalves<C, Inner>;
  const auto half = [row](std::ptrdiff_t at)
                        BLOCKDCT_LAMBDA_INLINE { return reinterpret_cast<const __m128i *>(row + at); };
  __m256i bytes;
  if constexpr (H::high - H::low == 16)
    bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(row + H::low));
  else if constexpr (H::high == H::low)
    bytes = _mm256_broadcastsi128_si256(_mm_loadu_si128(half(H::low)));
  else
    // Two loads into both halves and a blend, which takes no shuffle unit.
    bytes = _mm256_blend_epi32(_mm256_broadcastsi128_si256(_mm_loadu_si128(half(H::low))),
                               _mm256_broadcastsi128_si256(_mm_loadu_si128(half(H::high))), 0xF0);
  return _mm256_shuffle_epi8(bytes, byteShuffle(kWordsOfChannels<C, Inner>.channel[ch]));
}

// The other way: C runs of 8 samples, one per channel one after another, regrouped as 8
// pixels, the vector's low half stored as the pixels' first 16 bytes and its high half
// from byte `high` on; for C = 3 and Inner the high half's last 8 bytes go into the next
// tile's row, which is written after. Each half's bytes come from the runs' first 16
// bytes (`fromFirst`) or from their last 16 (`fromLast`, for C > 2).
template <std::size_t C, bool Inner>
struct PixelsOfRuns {
  static constexpr std::size_t high = C == 2 ? 0 : C == 4 || Inner ? 16 : 8, last = 8 * C - 16;
  ByteShuffle fromFirst, fromLast;
  constexpr PixelsOfRuns() : fromFirst(), fromLast() {
    for (std::size_t b = 0; b < 32; ++b) {
      const std::size_t k = b < 16 ? b : b - 16 + high;  // byte k of the pixels
      const std::size_t at = 8 * (k % C) + k / C;        // is byte `at` of the runs
      const bool past = k >= 8 * C;
      fromFirst.index[b] = past || at >= 16 ? std::int8_t{-128} : static_cast<std::int8_t>(at);
      fromLast.index[b] = past || at < 16 ? std::int8_t{-128} : static_cast<std::int8_t>(at - last);
    }
  }
};
template <std::size_t C, bool Inner>
constexpr PixelsOfRuns<C, Inner> kPixelsOfRuns{};

// The C runs of 8 samples at `runs` as the 8 pixels at `pixels`.
template <std::size_t C, bool Inner>
BLOCKDCT_INLINE void storePixels(std::uint8_t *pixels, const std::uint8_t *runs) {
  using P = PixelsOfRuns<C, Inner>;
  const auto broadcast = [runs](std::size_t at)
                             BLOCKDCT_LAMBDA_INLINE { return reinterpret_cast<const __m128i *>(runs + at); };
  __m256i bytes = _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(_mm_loadu_si128(broadcast(0))),
                                      byteShuffle(kPixelsOfRuns<C, Inner>.fromFirst));
  if constexpr (C == 2) {
    _mm_storeu_si128(reinterpret_cast<__m128i *>(pixels), _mm256_castsi256_si128(bytes));
  } else {
    bytes =
        _mm256_or_si256(bytes, _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(_mm_loadu_si128(broadcast(P::last))),
                                                   byteShuffle(kPixelsOfRuns<C, Inner>.fromLast)));
    if constexpr (P::high == 16) {
      _mm256_storeu_si256(reinterpret_cast<__m256i *>(pixels), bytes);
    } else {
      // The two halves overlap: the second writes again what the first wrote.
      _mm_storeu_si128(reinterpret_cast<__m128i *>(pixels), _mm256_castsi256_si128(bytes));
      _mm_storeu_si128(reinterpret_cast<__m128i *>(pixels + P::high), _mm256_extracti128_si256(bytes, 1));
    }
  }
}

// A tile's C blocks of 8-bit samples, each as two vectors (storePackedSamples): vector h
// holds rows 4h and 4h + 2 in its low half and rows 4h + 1 and 4h + 3 in its high half,
// 8 bytes a row. Each half regroups its two rows of the C channels into 16 C bytes of
// pixels, both rows one after the other, as vectors of 16 bytes a half.
template <std::size_t C>
struct PixelsOfBlocks {
  // For C = 3: vector k of the 48 bytes takes its bytes of channel ch with shuffle [k][ch].
  ByteShuffle shuffle[3][3];
  constexpr PixelsOfBlocks() : shuffle() {
    for (std::size_t k = 0; k < 3; ++k)
      for (std::size_t ch = 0; ch < 3; ++ch)
        for (std::size_t b = 0; b < 32; ++b) {
          const std::size_t at = 16 * k + b % 16, row = at / 24, x = at % 24 / 3;
          shuffle[k][ch].index[b] = at % 3 == ch ? static_cast<std::int8_t>(8 * row + x) : std::int8_t{-128};
        }
  }
};
constexpr PixelsOfBlocks<3> kPixelsOfBlocks{};

// The C packed blocks at `blocks`, 64 bytes each, as the tile's 8 rows of pixels.
template <std::size_t C>
BLOCKDCT_INLINE void storeTile(std::uint8_t *pixels, std::ptrdiff_t lineStep, const std::uint8_t *blocks) {
  const auto at = [pixels, lineStep](std::size_t row, std::size_t byte) BLOCKDCT_LAMBDA_INLINE {
    return pixels + static_cast<std::ptrdiff_t>(row) * lineStep + static_cast<std::ptrdiff_t>(byte);
  };
  const auto store16 = [](std::uint8_t *p, __m256i v, auto half) BLOCKDCT_LAMBDA_INLINE {
    _mm_storeu_si128(reinterpret_cast<__m128i *>(p),
                     half.value ? _mm256_extracti128_si256(v, 1) : _mm256_castsi256_si128(v));
  };
  using Low = std::integral_constant<int, 0>;
  using High = std::integral_constant<int, 1>;
  BLOCKDCT_UNROLL for (std::size_t h = 0; h < 2; ++h) {
    __m256i x[C];
    BLOCKDCT_UNROLL for (std::size_t ch = 0; ch < C; ++ch) x[ch] =
        _mm256_load_si256(reinterpret_cast<const __m256i *>(blocks + 64 * ch + 32 * h));
    const std::size_t r = 4 * h;  // rows r and r + 2 in the low halves, r + 1 and r + 3 in the high
    if constexpr (C == 2) {
      const __m256i first = _mm256_unpacklo_epi8(x[0], x[1]), second = _mm256_unpackhi_epi8(x[0], x[1]);
      store16(at(r, 0), first, Low());
      store16(at(r + 1, 0), first, High());
      store16(at(r + 2, 0), second, Low());
      store16(at(r + 3, 0), second, High());
    } else if constexpr (C == 4) {
      BLOCKDCT_UNROLL for (std::size_t i = 0; i < 2; ++i) {
        const __m256i ab = i ? _mm256_unpackhi_epi8(x[0], x[1]) : _mm256_unpacklo_epi8(x[0], x[1]);
        const __m256i cd = i ? _mm256_unpackhi_epi8(x[2], x[3]) : _mm256_unpacklo_epi8(x[2], x[3]);
        const __m256i left = _mm256_unpacklo_epi16(ab, cd), right = _mm256_unpackhi_epi16(ab, cd);
        store16(at(r + 2 * i, 0), left, Low());
        store16(at(r + 2 * i, 16), right, Low());
        store16(at(r + 2 * i + 1, 0), left, High());
        store16(at(r + 2 * i + 1, 16), right, High());
      }
    } else {
      __m256i v[3];
      BLOCKDCT_UNROLL for (std::size_t k = 0; k < 3; ++k) {
        const auto part = [&](std::size_t ch) BLOCKDCT_LAMBDA_INLINE {
          return _mm256_shuffle_epi8(x[ch], byteShuffle(kPixelsOfBlocks.shuffle[k][ch]));
        };
        v[k] = _mm256_or_si256(_mm256_or_si256(part(0), part(1)), part(2));
      }
      // Vector 1 holds the first row's last 8 bytes and the second row's first 8.
      BLOCKDCT_UNROLL for (std::size_t i = 0; i < 2; ++i) {
        const __m128i a = i ? _mm256_extracti128_si256(v[0], 1) : _mm256_castsi256_si128(v[0]);
        const __m128i b = i ? _mm256_extracti128_si256(v[1], 1) : _mm256_castsi256_si128(v[1]);
        const __m128i c = i ? _mm256_extracti128_si256(v[2], 1) : _mm256_castsi256_si128(v[2]);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(at(r + i, 0)), a);
        _mm_storel_epi64(reinterpret_cast<__m128i *>(at(r + i, 16)), b);
        // Not _mm_storeh_pd, which GCC writes as a store of an aligned double.
        _mm_storeh_pi(reinterpret_cast<__m64 *>(at(r + i + 2, 0)), _mm_castsi128_ps(b));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(at(r + i + 2, 8)), c);
      }
    }
  }
}

// Calls f(std::integral_constant<std::size_t, k>()) with k = i, for i < N: an index into a
// few tables that is a constant where they are read. GCC compiles the loops around an index
// known only at run time much worse.
template <std::size_t N, class F>
BLOCKDCT_INLINE void withIndex(std::size_t i, F f) {
  if constexpr (N > 1) {
    if (i == N - 1) return f(std::integral_constant<std::size_t, N - 1>());
    withIndex<N - 1>(i, f);
  } else {
    f(std::integral_constant<std::size_t, 0>());
  }
}

// The quantisation tables of every group: the group from block a has block A of channel
// a % C and block B of the next channel.
template <class V, std::size_t C>
struct GroupTables {
  typename V::TableRows rows[C];
  explicit GroupTables(const QuantTable *tables) {
    for (std::size_t ch = 0; ch < C; ++ch) rows[ch] = V::tableRows(tables[ch], tables[(ch + 1) % C]);
  }
};

template <class V, std::size_t C, bool Inner>
void encodeInterleavedRun(std::int16_t *out, const std::uint8_t *samples, std::ptrdiff_t lineStep, std::size_t tiles,
                          const GroupTables<V, C> &t) {
  overlapGroups<V>(
      C * tiles,
      [samples, lineStep](std::size_t a, std::size_t b) BLOCKDCT_LAMBDA_INLINE {
        return fdctFirstPass<V>(V::template loadInterleaved<C, Inner>(samples + 8 * C * (a / C), a % C,
                                                                      samples + 8 * C * (b / C), b % C, lineStep));
      },
      [out, &t](std::size_t a, bool whole, const typename V::Rows &w) BLOCKDCT_LAMBDA_INLINE {
        const typename V::Rows y = V::transpose(fdctPass2(w));
        withIndex<C>(a % C, [&](auto ch) BLOCKDCT_LAMBDA_INLINE {
          V::storeQuantised(out + a * kBlockValues, out + (a + 1) * kBlockValues, whole, y, t.rows[ch.value]);
        });
      });
}

// For C = 3 the tiles between the first and the last apart, so that no loop chooses how to
// read a tile.
template <class V, std::size_t C>
void encodeInterleavedEach(std::int16_t *out, const std::uint8_t *samples, std::ptrdiff_t lineStep, std::size_t tiles,
                           const QuantTable *tables) {
  const GroupTables<V, C> t(tables);
  if (C != 3 || tiles < 3) return encodeInterleavedRun<V, C, false>(out, samples, lineStep, tiles, t);
  constexpr std::size_t kTile = 8 * C;
  encodeInterleavedRun<V, C, false>(out, samples, lineStep, 1, t);
  encodeInterleavedRun<V, C, true>(out + C * kBlockValues, samples + kTile, lineStep, tiles - 2, t);
  encodeInterleavedRun<V, C, false>(out + C * (tiles - 1) * kBlockValues, samples + kTile * (tiles - 1), lineStep, 1,
                                    t);
}

// Tiles per pass of the decoder's strip: their blocks go through the inverse transform into
// the strip, for each row of a tile one channel's 8 samples after another, and from there
// into the image as pixels. The strip (at most 4 KiB) stays in the first-level cache.
constexpr std::size_t kStripTiles = 16;

template <class V, std::size_t C, Dequantise How>
void decodeInterleavedGroups(std::uint8_t *samples, std::ptrdiff_t lineStep, const std::int16_t *coef,
                             std::size_t tiles, const typename V::Rows *q) {
  constexpr std::ptrdiff_t kStripLine = 8 * C * kStripTiles;
  alignas(32) std::uint8_t strip[8 * kStripLine];
  for (std::size_t first = 0; first < tiles; first += kStripTiles) {
    const std::size_t count = tiles - first < kStripTiles ? tiles - first : kStripTiles;
    const std::int16_t *run = coef + C * first * kBlockValues;
    if constexpr (V::kBlocks == 1) {
      // One block a vector: each block's 64 bytes into the strip whole, then each tile's C
      // blocks regrouped into pixels in registers.
      overlapGroups<V>(
          C * count,
          [run, q](std::size_t a, std::size_t b) BLOCKDCT_LAMBDA_INLINE {
            return idctFirstPass<V, How>(
                V::transpose(V::loadCoefficients(run + a * kBlockValues, run + b * kBlockValues)), q[a % C]);
          },
          [&strip](std::size_t a, bool, const typename V::Rows &w)
              BLOCKDCT_LAMBDA_INLINE { V::storePackedSamples(strip + kBlockValues * a, idctSecondPass<V>(w)); });
      for (std::size_t i = 0; i < count; ++i)
        storeTile<C>(samples + 8 * C * (first + i), lineStep, strip + C * kBlockValues * i);
      continue;
    }
    // Two blocks a vector, whose pairs straddle the tiles: rows of 8 samples in the strip.
    overlapGroups<V>(
        C * count,
        [run, q](std::size_t a, std::size_t b) BLOCKDCT_LAMBDA_INLINE {
          return idctFirstPass<V, How>(
              V::transpose(V::loadCoefficients(run + a * kBlockValues, run + b * kBlockValues)), q[a % C]);
        },
        [&strip](std::size_t a, bool whole, const typename V::Rows &w) BLOCKDCT_LAMBDA_INLINE {
          std::uint8_t *at = strip + 8 * a;
          V::storeSamples(at, V::kBlocks > 1 && whole ? at + 8 : at, whole, kStripLine, idctSecondPass<V>(w));
        });
    // All but the call's last tile may write into the next tile's row.
    const std::size_t inner = first + count < tiles ? count : count - 1;
    for (std::size_t j = 0; j < 8; ++j) {
      std::uint8_t *pixels = samples + static_cast<std::ptrdiff_t>(j) * lineStep + 8 * C * first;
      const std::uint8_t *runs = strip + static_cast<std::ptrdiff_t>(j) * kStripLine;
      for (std::size_t i = 0; i < inner; ++i) storePixels<C, true>(pixels + 8 * C * i, runs + 8 * C * i);
      if (inner < count) storePixels<C, false>(pixels + 8 * C * inner, runs + 8 * C * inner);
    }
  }
}

// Each channel's table in the first pass's order, for the groups from a block of that
// channel.
template <class V, std::size_t C>
void decodeInterleavedEach(std::uint8_t *samples, std::ptrdiff_t lineStep, const std::int16_t *coef, std::size_t tiles,
                           const std::int32_t *tables) {
  typename V::Rows q[C];
  for (std::size_t ch = 0; ch < C; ++ch)
    q[ch] = V::transpose(V::loadWords(tables + kBlockValues * ch, tables + kBlockValues * ((ch + 1) % C)));
  if constexpr (V::kDecodeTable16) {
    bool fit = true;
    for (const auto &rows : q) fit = fit && V::fits16(rows);
    if (fit) {
      for (auto &rows : q)
        for (auto &v : rows) v = V::low16(v);
      return decodeInterleavedGroups<V, C, Dequantise::Table16>(samples, lineStep, coef, tiles, q);
    }
    decodeInterleavedGroups<V, C, Dequantise::Wide>(samples, lineStep, coef, tiles, q);
  } else {
    decodeInterleavedGroups<V, C, Dequantise::Words>(samples, lineStep, coef, tiles, q);
  }
}

template <class V>
void encodeInterleaved(std::int16_t *out, const std::uint8_t *samples, std::ptrdiff_t lineStep, std::size_t tiles,
                       std::size_t channels, const QuantTable *tables) {
  switch (channels) {
    case 2: return encodeInterleavedEach<V, 2>(out, samples, lineStep, tiles, tables);
    case 3: return encodeInterleavedEach<V, 3>(out, samples, lineStep, tiles, tables);
    default: return encodeInterleavedEach<V, 4>(out, samples, lineStep, tiles, tables);
  }
}

template <class V>
void decodeInterleaved(std::uint8_t *samples, std::ptrdiff_t lineStep, const std::int16_t *coef, std::size_t tiles,
                       std::size_t channels, const std::int32_t *tables) {
  switch (channels) {
    case 2: return decodeInterleavedEach<V, 2>(samples, lineStep, coef, tiles, tables);
    case 3: return decodeInterleavedEach<V, 3>(samples, lineStep, coef, tiles, tables);
    default: return decodeInterleavedEach<V, 4>(samples, lineStep, coef, tiles, tables);
  }
}

// The kernel's table of entry points.
template <class V>
constexpr Kernel kernelOf(const char *name) {
  return {name,
          V::runs,
          fdctAny<V, false>,
          idctAny<V, false>,
          fdctAny<V, true>,
          idctAny<V, true>,
          encodeEach<V, false>,
          encodeEach<V, true>,
          decodeEach<V, false>,
          decodeEach<V, true>,
          quantiseBlocks<V>,
          encodeInterleaved<V>,
          decodeInterleaved<V>};
}

}  // namespace
}  // namespace blockdct::kernels
