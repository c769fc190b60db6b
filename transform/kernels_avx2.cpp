// AVX2 kernels: the eight runs of a pass go across the eight 32-bit lanes, and the shared
// rules of fixed_point.h and butterflies.h are evaluated on Vec8 in place of Wrap32.
// Every function of this file is compiled for AVX2 (BLOCKDCT_AVX2_BEGIN, compiler.h) and
// is entered only through the table at its end, after the processor check. It
// instantiates the shared templates with its own lane type only and defines nothing
// outside this file but the table, so nothing compiled here can stand in for code that
// the portable path runs. A build without the kernel gets the table of a kernel left out.
#include "compiler.h"
#include "kernel.h"

#if BLOCKDCT_BUILD_AVX2

#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>

BLOCKDCT_AVX2_BEGIN

#include "block.h"
#include "butterflies.h"
#include "quantise.h"

namespace blockdct::kernels {
namespace {

// The lane type of this kernel (lane.h): eight Wrap32 values, which the vector
// instructions wrap and shift exactly as Wrap32 does.
struct Vec8 {
  __m256i v;

  Vec8() = default;
  explicit Vec8(__m256i x) : v(x) {}
  explicit Vec8(std::int32_t x) : v(_mm256_set1_epi32(x)) {}
};

// Free functions, not friends defined in the class: GCC compiles those without the
// file's instruction set.
Vec8 operator+(Vec8 a, Vec8 b) { return Vec8(_mm256_add_epi32(a.v, b.v)); }
Vec8 operator-(Vec8 a, Vec8 b) { return Vec8(_mm256_sub_epi32(a.v, b.v)); }
Vec8 operator*(Vec8 a, Vec8 b) { return Vec8(_mm256_mullo_epi32(a.v, b.v)); }
Vec8 operator*(Vec8 a, std::int32_t k) { return a * Vec8(k); }
Vec8 operator<<(Vec8 a, int n) { return Vec8(_mm256_slli_epi32(a.v, n)); }
Vec8 operator>>(Vec8 a, int n) { return Vec8(_mm256_srai_epi32(a.v, n)); }
Vec8 min(Vec8 a, Vec8 b) { return Vec8(_mm256_min_epi32(a.v, b.v)); }
Vec8 max(Vec8 a, Vec8 b) { return Vec8(_mm256_max_epi32(a.v, b.v)); }

using Rows = Run<Vec8>;

// The two steps of a transpose that stay within each 128-bit half. For i < 4, half 0 of
// row i of the result holds lane i of input rows 0..3 and half 1 lane i + 4 of them; row
// i + 4 holds the same of input rows 4..7. So row j of the whole transpose is half 0 of
// rows j and j + 4 for j < 4, and half 1 of rows j - 4 and j for j >= 4; a store of
// doubles goes by halves and needs no more.
BLOCKDCT_INLINE Rows transposeHalves(const Rows &r) {
  __m256i t[8];
  Rows u;
  BLOCKDCT_UNROLL for (std::size_t i = 0; i < 8; i += 2) {
    t[i] = _mm256_unpacklo_epi32(r[i].v, r[i + 1].v);
    t[i + 1] = _mm256_unpackhi_epi32(r[i].v, r[i + 1].v);
  }
  BLOCKDCT_UNROLL for (std::size_t i = 0; i < 8; i += 4) {
    u[i] = Vec8(_mm256_unpacklo_epi64(t[i], t[i + 2]));
    u[i + 1] = Vec8(_mm256_unpackhi_epi64(t[i], t[i + 2]));
    u[i + 2] = Vec8(_mm256_unpacklo_epi64(t[i + 1], t[i + 3]));
    u[i + 3] = Vec8(_mm256_unpackhi_epi64(t[i + 1], t[i + 3]));
  }
  return u;
}

// Row j of the result holds lane j of every input row.
BLOCKDCT_INLINE Rows transpose(const Rows &r) {
  const Rows u = transposeHalves(r);
  Rows out;
  BLOCKDCT_UNROLL for (std::size_t j = 0; j < 4; ++j) {
    out[j] = Vec8(_mm256_permute2x128_si256(u[j].v, u[j + 4].v, 0x20));
    out[j + 4] = Vec8(_mm256_permute2x128_si256(u[j].v, u[j + 4].v, 0x31));
  }
  return out;
}

// The rows in storage order, or their transpose.
template <bool Transposed>
BLOCKDCT_INLINE Rows transposedIf(const Rows &r) {
  if constexpr (Transposed) return transpose(r);
  else return r;
}

// Row j of a block is storage indices 8j..8j+7. In a column-major block, lane p of row j
// is position j of strided run p, and after a transpose lane u of row i is position i of
// contiguous run u. In a row-major block it is the other way round: lane u of row i is
// already row i, column u, and a transpose gives lane p of row j as row p, column j.
// The hardware's truncating conversion gives -2^31 for NaN, infinities and out-of-range
// values, which is truncToInt.
BLOCKDCT_INLINE Rows loadTruncated(const double *in) {
  Rows rows;
  BLOCKDCT_UNROLL for (std::size_t j = 0; j < 8; ++j) {
    const __m128i lo = _mm256_cvttpd_epi32(_mm256_loadu_pd(in + 8 * j));
    const __m128i hi = _mm256_cvttpd_epi32(_mm256_loadu_pd(in + 8 * j + 4));
    rows[j] = Vec8(_mm256_set_m128i(hi, lo));
  }
  return rows;
}

// A lane mask: all-ones in each lane whose positions 1..7 are zero, zero elsewhere.
BLOCKDCT_INLINE __m256i zeroAcLaneMask(const Rows &r) {
  __m256i any = r[1].v;
  BLOCKDCT_UNROLL for (std::size_t j = 2; j < 8; ++j) any = _mm256_or_si256(any, r[j].v);
  return _mm256_cmpeq_epi32(any, _mm256_setzero_si256());
}

// Per lane: the flat value at every position where `flatLanes` is set, the butterfly's
// result elsewhere. The butterfly is skipped when every lane is flat.
template <class Butterfly>
BLOCKDCT_INLINE Rows flatOr(__m256i flatLanes, Vec8 flat, const Rows &x, Butterfly butterfly) {
  Rows out;
  const int lanes = _mm256_movemask_epi8(flatLanes);
  // A loop, not std::array::fill: a library function instantiated here for AVX2 could
  // be the copy that the linker keeps for the portable path too.
  if (lanes == -1) {
    BLOCKDCT_UNROLL for (Vec8 &v : out) v = flat;
    return out;
  }
  out = butterfly(x);
  if (lanes != 0)
    BLOCKDCT_UNROLL for (Vec8 &v : out) v = Vec8(_mm256_blendv_epi8(v.v, flat.v, flatLanes));
  return out;
}

// Each transform is cut between its passes: the loops below start a block's first pass
// before they finish the block before it, so that the two blocks' independent work
// overlaps in the processor. The forward transform wants each host column across the
// lanes for its first pass and each host row for its second, the inverse the other way
// round; the transposes stand where the block's storage order does not give that. Each
// first pass takes the rows of a row-major block (forward) or of a column-major one
// (inverse) in storage order, and each second pass gives the rows of the other; the
// entry points' loads and stores (doubles, 8-bit samples, 16-bit coefficients) transpose
// where the block's own order is not that.
BLOCKDCT_INLINE Rows fdctFirstPass(const Rows &x) { return transpose(fdctPass1(x)); }

BLOCKDCT_INLINE Rows fdctSecondPass(const Rows &w) { return fdctPass2(w); }

// `c` holds 16-bit values; `q` is the table as the first pass wants it: lane p of row j
// for row p, column j.
BLOCKDCT_INLINE Rows idctFirstPass(const Rows &c, const Rows &q) {
  Rows x;
  BLOCKDCT_UNROLL for (std::size_t j = 0; j < 8; ++j) x[j] = c[j] * q[j];
  // Rows first; the shortcut tests the coefficients, not their products with the table.
  return transpose(flatOr(zeroAcLaneMask(c), idctPass1Flat(x[0]), x, idctPass1<Vec8>));
}

// The same on coefficients whose low 16 bits alone count, with a table whose entries all
// lie in -32768..32767 and stand in the low 16 bits of each lane of `q16`, the high bits
// zero. Then lowSigned16(c) * q is a product of two 16-bit values, exact in 32 bits, which
// one multiply-add of 16-bit pairs gives without the shifts (the high pair contributes
// c's upper bits times zero).
BLOCKDCT_INLINE Rows idctFirstPass16(const Rows &c, const Rows &q16) {
  Rows x;
  BLOCKDCT_UNROLL for (std::size_t j = 0; j < 8; ++j) x[j] = Vec8(_mm256_madd_epi16(c[j].v, q16[j].v));
  __m256i any = c[1].v;
  BLOCKDCT_UNROLL for (std::size_t j = 2; j < 8; ++j) any = _mm256_or_si256(any, c[j].v);
  const __m256i flat = _mm256_cmpeq_epi32(_mm256_slli_epi32(any, 16), _mm256_setzero_si256());
  return transpose(flatOr(flat, idctPass1Flat(x[0]), x, idctPass1<Vec8>));
}

BLOCKDCT_INLINE Rows idctSecondPass(const Rows &w) {
  return flatOr(zeroAcLaneMask(w), idctPass2Flat(w[0]), w, idctPass2<Vec8>);
}

// Runs first(b) on block b + 1 before second(b, rows) finishes block b. Block b + 1 is
// read before block b is written, which is safe when the output is the input itself:
// the two are different blocks.
template <class First, class Second>
BLOCKDCT_INLINE void overlapBlocks(std::size_t count, First first, Second second) {
  if (count == 0) return;
  Rows w = first(0);
  for (std::size_t b = 0; b + 1 < count; ++b) {
    const Rows next = first(b + 1);
    second(b, w);
    w = next;
  }
  second(count - 1, w);
}

// Forward batches of at least this many blocks (64 MiB out, twice the last-level cache)
// are written past the caches, each block's input fetched four blocks ahead. Measured on
// this machine (AMD EPYC, 32 MiB L3, best of 5 under bench/transform_bench, other jobs
// running), ns per block, streaming against plain stores: the forward transform at 262,144
// blocks 24.9 against 26.3 and 27.0 against 29.9, at 65,536 25.7 against 25.8, at 1,024
// 24.0 against 22.6; the inverse at 262,144 35.0 against 32.9 and 36.6 against 33.6, so
// the inverse, bound by computation there, keeps plain stores (measured again with a
// prefetch four blocks ahead: 32.0 against 32.6 sparse, 30.0 against 28.3 dense; the
// prefetch alone, without streaming, lost 10%).
constexpr std::size_t kStreamingBlocks = kAvx2StreamingBlocks;
constexpr std::size_t kPrefetchBlocks = 4;

BLOCKDCT_INLINE void prefetchBlock(const void *block) {
  const char *bytes = static_cast<const char *>(block);
  BLOCKDCT_UNROLL for (std::size_t line = 0; line < 8; ++line) _mm_prefetch(bytes + 64 * line, _MM_HINT_T0);
}

// Streaming stores of 16 bytes, which need an output aligned to 16 bytes only (as every
// host's allocations are); four fill a cache line as well as two of 32 bytes do.
// Transposed, the rows stored are those of transpose(rows), taken by halves from
// transposeHalves(rows).
// Four doubles from four 32-bit values. This and the halves' accessors are free functions,
// not lambdas: on i386 GCC gives a lambda that passes or returns a vector the calling
// convention of code without SSE.
template <bool Streaming>
BLOCKDCT_INLINE void storeHalf(double *out, __m128i v) {
  const __m256d d = _mm256_cvtepi32_pd(v);
  if constexpr (Streaming) {
    _mm_stream_pd(out, _mm256_castpd256_pd128(d));
    _mm_stream_pd(out + 2, _mm256_extractf128_pd(d, 1));
  } else {
    _mm256_storeu_pd(out, d);
  }
}

BLOCKDCT_INLINE __m128i low(const Vec8 &v) { return _mm256_castsi256_si128(v.v); }
BLOCKDCT_INLINE __m128i high(const Vec8 &v) { return _mm256_extracti128_si256(v.v, 1); }

template <bool Streaming, bool Transposed>
BLOCKDCT_INLINE void storeDoubles(double *out, const Rows &rows) {
  const auto put = [out](std::size_t at, const Vec8 &v, bool upper)
                       BLOCKDCT_LAMBDA_INLINE { storeHalf<Streaming>(out + at, upper ? high(v) : low(v)); };
  if constexpr (Transposed) {
    const Rows u = transposeHalves(rows);
    BLOCKDCT_UNROLL for (std::size_t j = 0; j < 4; ++j) {
      put(8 * j, u[j], false);
      put(8 * j + 4, u[j + 4], false);
      put(8 * j + 32, u[j], true);
      put(8 * j + 36, u[j + 4], true);
    }
  } else {
    BLOCKDCT_UNROLL for (std::size_t j = 0; j < 8; ++j) {
      put(8 * j, rows[j], false);
      put(8 * j + 4, rows[j], true);
    }
  }
}

bool streams(const double *out, std::size_t count) {
  return count >= kStreamingBlocks && reinterpret_cast<std::uintptr_t>(out) % 16 == 0;
}

template <bool RowMajor, bool Streaming>
void fdctEach(double *out, const double *in, std::size_t count) {
  overlapBlocks(
      count,
      [in, count](std::size_t b) BLOCKDCT_LAMBDA_INLINE {
        // Only within the input: a pointer past its end would be undefined.
        static_cast<void>(count);
        if constexpr (Streaming)
          if (b + kPrefetchBlocks < count) prefetchBlock(in + (b + kPrefetchBlocks) * kBlockValues);
        return fdctFirstPass(transposedIf<!RowMajor>(loadTruncated(in + b * kBlockValues)));
      },
      [out](std::size_t b, const Rows &w)
          BLOCKDCT_LAMBDA_INLINE { storeDoubles<Streaming, RowMajor>(out + b * kBlockValues, fdctSecondPass(w)); });
  if constexpr (Streaming) _mm_sfence();
}

template <bool RowMajor, bool Table16>
void idctEach(double *out, const double *coef, const Rows &q, std::size_t count) {
  overlapBlocks(
      count,
      [coef, &q](std::size_t b) BLOCKDCT_LAMBDA_INLINE {
        Rows c = transposedIf<RowMajor>(loadTruncated(coef + b * kBlockValues));
        if constexpr (Table16) {
          return idctFirstPass16(c, q);
        } else {
          BLOCKDCT_UNROLL for (Vec8 &v : c) v = lowSigned16(v);
          return idctFirstPass(c, q);
        }
      },
      [out](std::size_t b, const Rows &w)
          BLOCKDCT_LAMBDA_INLINE {
            storeDoubles<false, false>(out + b * kBlockValues, transposedIf<!RowMajor>(idctSecondPass(w)));
          });
}

template <bool RowMajor>
void fdctAny(double *out, const double *in, std::size_t count) {
  if (streams(out, count)) fdctEach<RowMajor, true>(out, in, count);
  else fdctEach<RowMajor, false>(out, in, count);
}

template <bool RowMajor>
void idctAny(double *out, const double *coef, const double *table, std::size_t count) {
  // Read before the first block's output, which may be the table itself.
  Rows q = transposedIf<RowMajor>(loadTruncated(table));
  // A table of 16-bit entries takes idctFirstPass16, with each entry in its lane's low half.
  __m256i wide = _mm256_setzero_si256();
  for (const Vec8 &v : q) wide = _mm256_or_si256(wide, _mm256_xor_si256(v.v, lowSigned16(v).v));
  if (!_mm256_testz_si256(wide, wide)) {
    idctEach<RowMajor, false>(out, coef, q, count);
  } else {
    for (Vec8 &v : q) v = Vec8(_mm256_and_si256(v.v, _mm256_set1_epi32(0xffff)));
    idctEach<RowMajor, true>(out, coef, q, count);
  }
}

// The codec's blocks. Row j of a block of 8-bit samples or 16-bit coefficients is its
// storage positions 8j..8j+7, as for doubles; a block's rows of samples lie lineStep apart.
BLOCKDCT_INLINE Rows loadSamples(const std::uint8_t *samples, std::ptrdiff_t lineStep) {
  Rows rows;
  const __m256i shift = _mm256_set1_epi32(128);
  BLOCKDCT_UNROLL for (std::size_t j = 0; j < 8; ++j) {
    const __m128i bytes =
        _mm_loadl_epi64(reinterpret_cast<const __m128i *>(samples + static_cast<std::ptrdiff_t>(j) * lineStep));
    rows[j] = Vec8(_mm256_sub_epi32(_mm256_cvtepu8_epi32(bytes), shift));
  }
  return rows;
}

BLOCKDCT_INLINE Rows loadCoefficients(const std::int16_t *coef) {
  Rows rows;
  BLOCKDCT_UNROLL for (std::size_t j = 0; j < 8; ++j)
    rows[j] = Vec8(_mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(coef + 8 * j))));
  return rows;
}

// quantise.h's rule on eight values with their entries: the quotient from the float
// reciprocal, the sign of y put back; the caller's packing to 16 bits limits it to
// -32768..32767.
struct TableRows {
  __m256i half[8];
  __m256 reciprocal[8];
};

TableRows tableRows(const QuantTable &t) {
  TableRows rows;
  for (std::size_t j = 0; j < 8; ++j) {
    rows.half[j] = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(t.half + 8 * j));
    rows.reciprocal[j] = _mm256_loadu_ps(t.reciprocal + 8 * j);
  }
  return rows;
}

BLOCKDCT_INLINE __m256i quantise(__m256i y, __m256i half, __m256 reciprocal) {
  const __m256i n = _mm256_add_epi32(_mm256_abs_epi32(y), half);
  return _mm256_sign_epi32(_mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(n), reciprocal)), y);
}

// Rows j and j + 1, sixteen 32-bit values, as 16-bit values in order, limited to int16.
BLOCKDCT_INLINE __m256i pack16(__m256i a, __m256i b) {
  return _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), 0xD8);
}

BLOCKDCT_INLINE void storeQuantised(std::int16_t *out, const Rows &y, const TableRows &t) {
  BLOCKDCT_UNROLL for (std::size_t j = 0; j < 8; j += 2) {
    const __m256i a = quantise(y[j].v, t.half[j], t.reciprocal[j]);
    const __m256i b = quantise(y[j + 1].v, t.half[j + 1], t.reciprocal[j + 1]);
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + 8 * j), pack16(a, b));
  }
}

// Samples 0..255, eight rows of 8 bytes, lineStep apart.
BLOCKDCT_INLINE void storeSamples(std::uint8_t *out, std::ptrdiff_t lineStep, const Rows &s) {
  BLOCKDCT_UNROLL for (std::size_t j = 0; j < 8; j += 4) {
    // Bytes of rows j, j + 2 in the low half and j + 1, j + 3 in the high half.
    const __m256i bytes = _mm256_packus_epi16(pack16(s[j].v, s[j + 1].v), pack16(s[j + 2].v, s[j + 3].v));
    const __m128i low = _mm256_castsi256_si128(bytes), high = _mm256_extracti128_si256(bytes, 1);
    const auto line = [out, lineStep](std::size_t i) BLOCKDCT_LAMBDA_INLINE {
      return reinterpret_cast<__m128i *>(out + static_cast<std::ptrdiff_t>(i) * lineStep);
    };
    // 8-byte stores of any alignment.
    _mm_storel_epi64(line(j), low);
    _mm_storel_epi64(line(j + 1), high);
    _mm_storel_epi64(line(j + 2), _mm_unpackhi_epi64(low, low));
    _mm_storel_epi64(line(j + 3), _mm_unpackhi_epi64(high, high));
  }
}

template <bool RowMajor>
void encodeEach(std::int16_t *out, const std::uint8_t *samples, std::ptrdiff_t blockStep, std::ptrdiff_t lineStep,
                std::size_t count, const QuantTable &table) {
  const TableRows t = tableRows(table);
  overlapBlocks(
      count,
      [samples, blockStep, lineStep](std::size_t b) BLOCKDCT_LAMBDA_INLINE {
        return fdctFirstPass(
            transposedIf<!RowMajor>(loadSamples(samples + static_cast<std::ptrdiff_t>(b) * blockStep, lineStep)));
      },
      [out, &t](std::size_t b, const Rows &w)
          BLOCKDCT_LAMBDA_INLINE {
            storeQuantised(out + b * kBlockValues, transposedIf<RowMajor>(fdctSecondPass(w)), t);
          });
}

template <bool RowMajor>
void decodeEach(std::uint8_t *samples, std::ptrdiff_t blockStep, std::ptrdiff_t lineStep, const std::int16_t *coef,
                std::size_t count, const std::int32_t *table) {
  Rows q;
  for (std::size_t j = 0; j < 8; ++j) q[j] = Vec8(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(table + 8 * j)));
  q = transposedIf<RowMajor>(q);
  overlapBlocks(
      count,
      [coef, &q](std::size_t b)
          BLOCKDCT_LAMBDA_INLINE {
            return idctFirstPass(transposedIf<RowMajor>(loadCoefficients(coef + b * kBlockValues)), q);
          },
      [samples, blockStep, lineStep](std::size_t b, const Rows &w) BLOCKDCT_LAMBDA_INLINE {
        storeSamples(samples + static_cast<std::ptrdiff_t>(b) * blockStep, lineStep,
                     transposedIf<!RowMajor>(idctSecondPass(w)));
      });
}

void quantiseBlocks(std::int16_t *out, const std::int32_t *y, std::size_t count, const QuantTable &table) {
  const TableRows t = tableRows(table);
  for (std::size_t b = 0; b < count; ++b) {
    Rows rows;
    for (std::size_t j = 0; j < 8; ++j)
      rows[j] = Vec8(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(y + b * kBlockValues + 8 * j)));
    storeQuantised(out + b * kBlockValues, rows, t);
  }
}

bool runs() { return BLOCKDCT_CPU_HAS_AVX2(); }

}  // namespace

extern const Kernel avx2 = {"avx2",
                            runs,
                            fdctAny<false>,
                            idctAny<false>,
                            fdctAny<true>,
                            idctAny<true>,
                            encodeEach<false>,
                            encodeEach<true>,
                            decodeEach<false>,
                            decodeEach<true>,
                            quantiseBlocks};

}  // namespace blockdct::kernels

BLOCKDCT_AVX2_END

#else

namespace blockdct::kernels {
extern const Kernel avx2 = {"avx2", nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr, nullptr, nullptr};
}  // namespace blockdct::kernels

#endif
