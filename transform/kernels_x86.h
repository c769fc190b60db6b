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
//   zeroAcLanes<Low16>(r) the lanes whose positions 1..7 are zero (in their low 16 bits alone,
//                         for Low16)
//   allLanes(m), anyLane(m), select(m, flat, v)
//   madd16(c, q16)        lowSigned16(c) * q, where q16 holds q in its lanes' low 16 bits
//   fits16(q), low16(v)   whether every entry lies in -32768..32767; v's low 16 bits alone
//   Writer<Streaming>     a batch's output of doubles, and its finish()
//   storeDoubles<Transposed>(writer, a, whole, rows)
//                         the rows of the group from block a, or of their transposes, as
//                         doubles; `whole` false where block B only repeats block A
//   TableRows, tableRows(table), storeQuantised(a, b, whole, y, t), storeSamples(a, b, whole,
//                         lineStep, s)   the codec's quantisation and its 8-bit samples
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include <xmmintrin.h>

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
          quantiseBlocks<V>};
}

}  // namespace
}  // namespace blockdct::kernels
