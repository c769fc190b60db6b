// AVX-512 kernels: two blocks at a time, block A in the low 256 bits of each vector and
// block B in the high 256, so that each vector instruction does the work of two of the
// AVX2 kernel's, and one conversion turns a whole row of eight doubles into eight 32-bit
// words and back. The shared rules of fixed_point.h and butterflies.h are evaluated on
// Vec16 in place of Wrap32. Every function of this file is compiled for AVX-512
// (BLOCKDCT_AVX512_BEGIN, compiler.h) and is entered only through the table at its end,
// after the processor check; as in kernels_avx2.cpp, nothing but the table is defined
// outside this file.
#include "compiler.h"
#include "kernel.h"

#if BLOCKDCT_BUILD_AVX512

// GCC 12's AVX-512 intrinsics start many results from a deliberately undefined vector,
// which its inliner then reports as used uninitialised (fixed in GCC 13). The
// state set here holds for the rest of this file alone.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

BLOCKDCT_AVX512_BEGIN

#include "block.h"
#include "butterflies.h"

namespace blockdct::kernels {
namespace {

// The lane type of this kernel (lane.h): sixteen Wrap32 values, eight of each block.
struct Vec16 {
  __m512i v;

  Vec16() = default;
  explicit Vec16(__m512i x) : v(x) {}
  explicit Vec16(std::int32_t x) : v(_mm512_set1_epi32(x)) {}
};

Vec16 operator+(Vec16 a, Vec16 b) { return Vec16(_mm512_add_epi32(a.v, b.v)); }
Vec16 operator-(Vec16 a, Vec16 b) { return Vec16(_mm512_sub_epi32(a.v, b.v)); }
Vec16 operator*(Vec16 a, Vec16 b) { return Vec16(_mm512_mullo_epi32(a.v, b.v)); }
Vec16 operator*(Vec16 a, std::int32_t k) { return a * Vec16(k); }
Vec16 operator<<(Vec16 a, int n) { return Vec16(_mm512_slli_epi32(a.v, static_cast<unsigned>(n))); }
Vec16 operator>>(Vec16 a, int n) { return Vec16(_mm512_srai_epi32(a.v, static_cast<unsigned>(n))); }
Vec16 min(Vec16 a, Vec16 b) { return Vec16(_mm512_min_epi32(a.v, b.v)); }
Vec16 max(Vec16 a, Vec16 b) { return Vec16(_mm512_max_epi32(a.v, b.v)); }

// Row j of a pair: storage row j (positions 8j..8j+7) of block A in lanes 0..7 and of
// block B in lanes 8..15.
using Rows = Run<Vec16>;

// Each block's transpose, in its own half: row j of the result holds lane j of every
// input row. The first two steps stay within 128-bit lanes, as in the AVX2 kernel; the
// last exchanges 128-bit lanes within each half.
BLOCKDCT_INLINE Rows transpose(const Rows &r) {
  __m512i t[8], u[8];
  BLOCKDCT_UNROLL for (std::size_t i = 0; i < 8; i += 2) {
    t[i] = _mm512_unpacklo_epi32(r[i].v, r[i + 1].v);
    t[i + 1] = _mm512_unpackhi_epi32(r[i].v, r[i + 1].v);
  }
  BLOCKDCT_UNROLL for (std::size_t i = 0; i < 8; i += 4) {
    u[i] = _mm512_unpacklo_epi64(t[i], t[i + 2]);
    u[i + 1] = _mm512_unpackhi_epi64(t[i], t[i + 2]);
    u[i + 2] = _mm512_unpacklo_epi64(t[i + 1], t[i + 3]);
    u[i + 3] = _mm512_unpackhi_epi64(t[i + 1], t[i + 3]);
  }
  // 64-bit elements 0..7 from the first source, 8..15 from the second.
  const __m512i lowLanes = _mm512_set_epi64(13, 12, 5, 4, 9, 8, 1, 0);
  const __m512i highLanes = _mm512_set_epi64(15, 14, 7, 6, 11, 10, 3, 2);
  Rows out;
  BLOCKDCT_UNROLL for (std::size_t j = 0; j < 4; ++j) {
    out[j] = Vec16(_mm512_permutex2var_epi64(u[j], lowLanes, u[j + 4]));
    out[j + 4] = Vec16(_mm512_permutex2var_epi64(u[j], highLanes, u[j + 4]));
  }
  return out;
}

template <bool Transposed>
BLOCKDCT_INLINE Rows transposedIf(const Rows &r) {
  if constexpr (Transposed) return transpose(r);
  else return r;
}

// Block A's row in the low half, block B's in the high half.
BLOCKDCT_INLINE Vec16 pairOf(__m256i a, __m256i b) {
  return Vec16(_mm512_inserti64x4(_mm512_castsi256_si512(a), b, 1));
}

// Blocks A and B as a pair; the hardware's truncating conversion gives -2^31 for NaN,
// infinities and out-of-range values, which is truncToInt.
BLOCKDCT_INLINE Rows loadTruncated(const double *a, const double *b) {
  Rows rows;
  BLOCKDCT_UNROLL for (std::size_t j = 0; j < 8; ++j)
    rows[j] = pairOf(_mm512_cvttpd_epi32(_mm512_loadu_pd(a + 8 * j)), _mm512_cvttpd_epi32(_mm512_loadu_pd(b + 8 * j)));
  return rows;
}

// A lane mask: set in each lane whose positions 1..7 have no bit of `bits` set.
BLOCKDCT_INLINE __mmask16 zeroAcLanes(const Rows &r, __m512i bits) {
  __m512i any = r[1].v;
  BLOCKDCT_UNROLL for (std::size_t j = 2; j < 8; ++j) any = _mm512_or_si512(any, r[j].v);
  return _mm512_testn_epi32_mask(any, bits);
}

// Per lane: the flat value at every position where `flatLanes` is set, the butterfly's
// result elsewhere. The butterfly is skipped when every lane of both blocks is flat.
template <class Butterfly>
BLOCKDCT_INLINE Rows flatOr(__mmask16 flatLanes, Vec16 flat, const Rows &x, Butterfly butterfly) {
  Rows out;
  if (flatLanes == 0xffff) {
    BLOCKDCT_UNROLL for (Vec16 &v : out) v = flat;
    return out;
  }
  out = butterfly(x);
  BLOCKDCT_UNROLL for (Vec16 &v : out) v = Vec16(_mm512_mask_blend_epi32(flatLanes, v.v, flat.v));
  return out;
}

// As in the AVX2 kernel: the forward transform wants each host column across the lanes
// for its first pass and each host row for its second, the inverse the other way round.
BLOCKDCT_INLINE Rows fdctFirstPass(const Rows &x) { return transpose(fdctPass1(x)); }

// `c` holds the truncated coefficients; `q` the table as the first pass wants it, in
// both halves. Only the low 16 bits of each coefficient count.
BLOCKDCT_INLINE Rows idctFirstPass(const Rows &c, const Rows &q) {
  Rows x;
  BLOCKDCT_UNROLL for (std::size_t j = 0; j < 8; ++j) x[j] = lowSigned16(c[j]) * q[j];
  const __mmask16 flat = zeroAcLanes(c, _mm512_set1_epi32(0xffff));
  return transpose(flatOr(flat, idctPass1Flat(x[0]), x, idctPass1<Vec16>));
}

// The same with a table whose entries all lie in -32768..32767 and stand in the low 16
// bits of each lane of `q16`, the high bits zero: lowSigned16(c) * q is then a product
// of two 16-bit values, exact in 32 bits, which one multiply-add of 16-bit pairs gives
// (the high pair contributes c's upper bits times zero).
BLOCKDCT_INLINE Rows idctFirstPass16(const Rows &c, const Rows &q16) {
  Rows x;
  BLOCKDCT_UNROLL for (std::size_t j = 0; j < 8; ++j) x[j] = Vec16(_mm512_madd_epi16(c[j].v, q16[j].v));
  const __mmask16 flat = zeroAcLanes(c, _mm512_set1_epi32(0xffff));
  return transpose(flatOr(flat, idctPass1Flat(x[0]), x, idctPass1<Vec16>));
}

// The first pass for a table of either kind, `q` as withTable16OrNot gives it.
template <bool Table16>
BLOCKDCT_INLINE Rows idctFirstPassFor(const Rows &c, const Rows &q) {
  if constexpr (Table16) return idctFirstPass16(c, q);
  else return idctFirstPass(c, q);
}

// Calls run(q, std::true_type()) with q's entries in their lanes' low halves when every
// entry lies in -32768..32767, so that the first pass takes idctFirstPass16, and
// run(q, std::false_type()) otherwise.
template <class Run>
void withTable16OrNot(Rows q, Run run) {
  __m512i wide = _mm512_setzero_si512();
  for (const Vec16 &v : q) wide = _mm512_or_si512(wide, _mm512_xor_si512(v.v, lowSigned16(v).v));
  if (_mm512_test_epi32_mask(wide, wide) != 0) {
    run(q, std::false_type());
  } else {
    for (Vec16 &v : q) v = Vec16(_mm512_and_si512(v.v, _mm512_set1_epi32(0xffff)));
    run(q, std::true_type());
  }
}

BLOCKDCT_INLINE Rows idctSecondPass(const Rows &w) {
  return flatOr(zeroAcLanes(w, _mm512_set1_epi32(-1)), idctPass2Flat(w[0]), w, idctPass2<Vec16>);
}

// The pairs of a batch: blocks 2p and 2p + 1, and for an odd count a last pair whose
// block B is its block A again. Runs first(a, b) on the next pair before second(a, both,
// rows) finishes the pair before it (`both` false when block B only repeats A); the next
// pair is read before the one before it is written, which is safe when the output is the
// input itself.
template <class First, class Second>
BLOCKDCT_INLINE void overlapPairs(std::size_t count, First first, Second second) {
  if (count == 0) return;
  const auto pair = [&first, count](std::size_t a)
                        BLOCKDCT_LAMBDA_INLINE { return first(a, a + 1 < count ? a + 1 : a); };
  Rows w = pair(0);
  std::size_t a = 0;
  for (; a + 2 < count; a += 2) {
    const Rows next = pair(a + 2);
    second(a, true, w);
    w = next;
  }
  second(a, a + 1 < count, w);
}

// A batch's output, a run of doubles written in order eight at a time, by put().
// Plainly, each eight are stored where they go.
template <bool Streaming>
class Writer {
 public:
  explicit Writer(double *out) : next_(out) {}
  BLOCKDCT_INLINE void put(__m512d v) {
    _mm512_storeu_pd(next_, v);
    next_ += 8;
  }
  BLOCKDCT_INLINE void finish() {}

 private:
  double *next_;
};

// Streaming, the output goes past the caches in whole cache lines, each aligned to 64
// bytes as the stores need, whatever the output's own alignment to 8 bytes. With the
// output `shift` doubles before a line's start, each line holds the last 8 - shift doubles
// of one eight and the first `shift` of the next; the doubles before the first line and
// after the last are stored plainly.
template <>
class Writer<true> {
 public:
  explicit Writer(double *out)
      : next_(out),
        shift_(static_cast<unsigned>((64 - reinterpret_cast<std::uintptr_t>(out) % 64) % 64 / 8)),
        // Elements shift..shift + 7 of the previous eight followed by the next.
        lines_(_mm512_add_epi64(_mm512_set1_epi64(shift_), _mm512_set_epi64(7, 6, 5, 4, 3, 2, 1, 0))) {}
  BLOCKDCT_INLINE void put(__m512d v) {
    const __m512i bits = _mm512_castpd_si512(v);
    if (started_) {
      _mm512_stream_si512(reinterpret_cast<__m512i *>(next_ - 8 + shift_),
                          _mm512_permutex2var_epi64(carry_, lines_, bits));
    } else {
      _mm512_mask_storeu_pd(next_, static_cast<__mmask8>((1u << shift_) - 1), v);
      started_ = true;
    }
    carry_ = bits;
    next_ += 8;
  }
  BLOCKDCT_INLINE void finish() {
    if (started_) _mm512_mask_storeu_epi64(next_ - 8, static_cast<__mmask8>(0xffu << shift_), carry_);
    _mm_sfence();
  }

 private:
  double *next_;
  unsigned shift_;
  __m512i lines_, carry_ = _mm512_setzero_si512();
  bool started_ = false;
};

// Each pair's input is fetched into the caches kPrefetchBlocks ahead, and from
// kStreamingBlocks on (16 MiB out, half the last-level cache) the output is streamed past
// the caches, on an output aligned to 8 bytes. Measured on this machine (AMD EPYC with
// AVX-512, 32 MiB L3), ns per block, best of 7, codec-like coefficients, both with the
// prefetch: inverse and forward streamed against plain, at 16,384 blocks 15.1 and 11.8
// against 14.9 and 11.7, at 32,768 15.9 and 12.2 against 16.2 and 14.8, at 65,536 16.0 and
// 14.7 against 18.3 and 19.4, at 262,144 18.8 and 18.0 against 28.6 and 29.7. Without the
// prefetch the row-major inverse at 262,144 blocks took 58.0 with plain stores, and 1,024
// blocks took the same either way (14.4 against 14.4 for the inverse). Fetched 4 blocks
// ahead, the column-major inverse at 262,144 blocks took 24.9 to 25.9 in some runs, as the
// stacks happened to lie in memory; 8 ahead, 18.3 to 18.6 in every run; 16 ahead, the
// forward transform was slower (18.9 to 20.3 against 18.3 to 18.7).
constexpr std::size_t kStreamingBlocks = kAvx512StreamingBlocks;
constexpr std::size_t kPrefetchBlocks = 8;

bool streams(const double *out, std::size_t count) {
  return count >= kStreamingBlocks && reinterpret_cast<std::uintptr_t>(out) % 8 == 0;
}

// Fetches block `b` of `in` into the caches when the batch has one.
BLOCKDCT_INLINE void prefetchBlock(const double *in, std::size_t b, std::size_t count) {
  // Only within the input: a pointer past its end would be undefined.
  if (b >= count) return;
  const char *bytes = reinterpret_cast<const char *>(in + b * kBlockValues);
  BLOCKDCT_UNROLL for (std::size_t line = 0; line < 8; ++line) _mm_prefetch(bytes + 64 * line, _MM_HINT_T0);
}

// The rows of doubles of a pair: block A's, then block B's when `both`.
template <bool Streaming>
BLOCKDCT_INLINE void storeDoubles(Writer<Streaming> &out, bool both, const Rows &rows) {
  BLOCKDCT_UNROLL for (std::size_t j = 0; j < 8; ++j) out.put(_mm512_cvtepi32_pd(_mm512_castsi512_si256(rows[j].v)));
  if (both)
    BLOCKDCT_UNROLL for (std::size_t j = 0; j < 8; ++j)
      out.put(_mm512_cvtepi32_pd(_mm512_extracti64x4_epi64(rows[j].v, 1)));
}

template <bool RowMajor, bool Streaming>
void fdctEach(double *out, const double *in, std::size_t count) {
  Writer<Streaming> writer(out);
  overlapPairs(
      count,
      [in, count](std::size_t a, std::size_t b) BLOCKDCT_LAMBDA_INLINE {
        prefetchBlock(in, a + kPrefetchBlocks, count);
        prefetchBlock(in, a + kPrefetchBlocks + 1, count);
        return fdctFirstPass(
            transposedIf<!RowMajor>(loadTruncated(in + a * kBlockValues, in + b * kBlockValues)));
      },
      [&writer](std::size_t, bool both, const Rows &w)
          BLOCKDCT_LAMBDA_INLINE { storeDoubles(writer, both, transposedIf<RowMajor>(fdctPass2(w))); });
  writer.finish();
}

template <bool RowMajor, bool Table16, bool Streaming>
void idctEach(double *out, const double *coef, const Rows &q, std::size_t count) {
  Writer<Streaming> writer(out);
  overlapPairs(
      count,
      [coef, &q, count](std::size_t a, std::size_t b) BLOCKDCT_LAMBDA_INLINE {
        prefetchBlock(coef, a + kPrefetchBlocks, count);
        prefetchBlock(coef, a + kPrefetchBlocks + 1, count);
        return idctFirstPassFor<Table16>(
            transposedIf<RowMajor>(loadTruncated(coef + a * kBlockValues, coef + b * kBlockValues)), q);
      },
      [&writer](std::size_t, bool both, const Rows &w)
          BLOCKDCT_LAMBDA_INLINE { storeDoubles(writer, both, transposedIf<!RowMajor>(idctSecondPass(w))); });
  writer.finish();
}

template <bool RowMajor>
void fdctAny(double *out, const double *in, std::size_t count) {
  if (streams(out, count)) fdctEach<RowMajor, true>(out, in, count);
  else fdctEach<RowMajor, false>(out, in, count);
}

template <bool RowMajor, bool Table16>
void idctStreamsOrNot(double *out, const double *coef, const Rows &q, std::size_t count) {
  if (streams(out, count)) idctEach<RowMajor, Table16, true>(out, coef, q, count);
  else idctEach<RowMajor, Table16, false>(out, coef, q, count);
}

template <bool RowMajor>
void idctAny(double *out, const double *coef, const double *table, std::size_t count) {
  // Read before the first block's output, which may be the table itself.
  const Rows q = transposedIf<RowMajor>(loadTruncated(table, table));
  withTable16OrNot(q, [&](const Rows &t, auto table16) BLOCKDCT_LAMBDA_INLINE {
    idctStreamsOrNot<RowMajor, decltype(table16)::value>(out, coef, t, count);
  });
}

// The codec's blocks. Row j of a block of 8-bit samples or 16-bit coefficients is its
// storage positions 8j..8j+7, as for doubles; a block's rows of samples lie lineStep apart.
// Where b's rows follow a's in memory (the next block down a column-major image's column,
// or along a row-major image's row), one 16-byte load takes row j of both.
BLOCKDCT_INLINE Rows loadSamples(const std::uint8_t *a, const std::uint8_t *b, std::ptrdiff_t lineStep) {
  Rows rows;
  const __m512i shift = _mm512_set1_epi32(128);
  const bool adjacent = b == a + 8;
  BLOCKDCT_UNROLL for (std::size_t j = 0; j < 8; ++j) {
    const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(j) * lineStep;
    const __m128i bytes =
        adjacent ? _mm_loadu_si128(reinterpret_cast<const __m128i *>(a + at))
                 : _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(a + at)),
                                      _mm_loadl_epi64(reinterpret_cast<const __m128i *>(b + at)));
    rows[j] = Vec16(_mm512_sub_epi32(_mm512_cvtepu8_epi32(bytes), shift));
  }
  return rows;
}

BLOCKDCT_INLINE Rows loadCoefficients(const std::int16_t *a, const std::int16_t *b) {
  Rows rows;
  BLOCKDCT_UNROLL for (std::size_t j = 0; j < 8; ++j) {
    const __m256i pair = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(a + 8 * j))),
        _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + 8 * j)), 1);
    rows[j] = Vec16(_mm512_cvtepi16_epi32(pair));
  }
  return rows;
}

// Row j of a table of eight 32-bit words per row, in both halves.
BLOCKDCT_INLINE __m512i tableRow(const std::int32_t *row) {
  return _mm512_broadcast_i64x4(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(row)));
}

// quantise.h's rule on sixteen values with their entries: the quotient from the float
// reciprocal, negated where y < 0; the caller's conversion to 16 bits limits it to
// -32768..32767.
struct TableRows {
  __m512i half[8];
  __m512 reciprocal[8];
};

TableRows tableRows(const QuantTable &t) {
  TableRows rows;
  for (std::size_t j = 0; j < 8; ++j) {
    rows.half[j] = tableRow(t.half + 8 * j);
    rows.reciprocal[j] = _mm512_castsi512_ps(_mm512_broadcast_i64x4(
        _mm256_castps_si256(_mm256_loadu_ps(t.reciprocal + 8 * j))));
  }
  return rows;
}

BLOCKDCT_INLINE __m512i quantise(__m512i y, __m512i half, __m512 reciprocal) {
  const __m512i n = _mm512_add_epi32(_mm512_abs_epi32(y), half);
  const __m512i e = _mm512_cvttps_epi32(_mm512_mul_ps(_mm512_cvtepi32_ps(n), reciprocal));
  return _mm512_mask_sub_epi32(e, _mm512_cmplt_epi32_mask(y, _mm512_setzero_si512()), _mm512_setzero_si512(), e);
}

// The quantised rows of a pair, limited to int16: block A's to `a`, block B's to `b` when
// `both`.
BLOCKDCT_INLINE void storeQuantised(std::int16_t *a, std::int16_t *b, bool both, const Rows &y, const TableRows &t) {
  BLOCKDCT_UNROLL for (std::size_t j = 0; j < 8; ++j) {
    const __m256i q = _mm512_cvtsepi32_epi16(quantise(y[j].v, t.half[j], t.reciprocal[j]));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(a + 8 * j), _mm256_castsi256_si128(q));
    if (both) _mm_storeu_si128(reinterpret_cast<__m128i *>(b + 8 * j), _mm256_extracti128_si256(q, 1));
  }
}

// Samples 0..255 of a pair, eight rows of 8 bytes each, lineStep apart; as for the loads,
// one 16-byte store where b's rows follow a's.
BLOCKDCT_INLINE void storeSamples(std::uint8_t *a, std::uint8_t *b, bool both, std::ptrdiff_t lineStep,
                                  const Rows &s) {
  const bool adjacent = both && b == a + 8;
  BLOCKDCT_UNROLL for (std::size_t j = 0; j < 8; ++j) {
    const __m128i bytes = _mm512_cvtepi32_epi8(s[j].v);
    const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(j) * lineStep;
    if (adjacent) {
      _mm_storeu_si128(reinterpret_cast<__m128i *>(a + at), bytes);
    } else {
      // 8-byte stores of any alignment.
      _mm_storel_epi64(reinterpret_cast<__m128i *>(a + at), bytes);
      if (both) _mm_storel_epi64(reinterpret_cast<__m128i *>(b + at), _mm_unpackhi_epi64(bytes, bytes));
    }
  }
}

template <bool RowMajor>
void encodeEach(std::int16_t *out, const std::uint8_t *samples, std::ptrdiff_t blockStep, std::ptrdiff_t lineStep,
                std::size_t count, const QuantTable &table) {
  const TableRows t = tableRows(table);
  const auto block = [samples, blockStep](std::size_t b)
                         BLOCKDCT_LAMBDA_INLINE { return samples + static_cast<std::ptrdiff_t>(b) * blockStep; };
  overlapPairs(
      count,
      [&block, lineStep](std::size_t a, std::size_t b) BLOCKDCT_LAMBDA_INLINE {
        return fdctFirstPass(transposedIf<!RowMajor>(loadSamples(block(a), block(b), lineStep)));
      },
      [out, &t](std::size_t a, bool both, const Rows &w) BLOCKDCT_LAMBDA_INLINE {
        storeQuantised(out + a * kBlockValues, out + (a + 1) * kBlockValues, both,
                       transposedIf<RowMajor>(fdctPass2(w)), t);
      });
}

template <bool RowMajor, bool Table16>
void decodePairs(std::uint8_t *samples, std::ptrdiff_t blockStep, std::ptrdiff_t lineStep, const std::int16_t *coef,
                 std::size_t count, const Rows &q) {
  const auto block = [samples, blockStep](std::size_t b)
                         BLOCKDCT_LAMBDA_INLINE { return samples + static_cast<std::ptrdiff_t>(b) * blockStep; };
  overlapPairs(
      count,
      [coef, &q](std::size_t a, std::size_t b) BLOCKDCT_LAMBDA_INLINE {
        return idctFirstPassFor<Table16>(
            transposedIf<RowMajor>(loadCoefficients(coef + a * kBlockValues, coef + b * kBlockValues)), q);
      },
      [&block, lineStep](std::size_t a, bool both, const Rows &w) BLOCKDCT_LAMBDA_INLINE {
        storeSamples(block(a), both ? block(a + 1) : block(a), both, lineStep,
                     transposedIf<!RowMajor>(idctSecondPass(w)));
      });
}

template <bool RowMajor>
void decodeEach(std::uint8_t *samples, std::ptrdiff_t blockStep, std::ptrdiff_t lineStep, const std::int16_t *coef,
                std::size_t count, const std::int32_t *table) {
  Rows q;
  for (std::size_t j = 0; j < 8; ++j) q[j] = Vec16(tableRow(table + 8 * j));
  withTable16OrNot(transposedIf<RowMajor>(q), [&](const Rows &t, auto table16) BLOCKDCT_LAMBDA_INLINE {
    decodePairs<RowMajor, decltype(table16)::value>(samples, blockStep, lineStep, coef, count, t);
  });
}

void quantiseBlocks(std::int16_t *out, const std::int32_t *y, std::size_t count, const QuantTable &table) {
  const TableRows t = tableRows(table);
  for (std::size_t a = 0; a < count; a += 2) {
    const bool both = a + 1 < count;
    const std::int32_t *blockA = y + a * kBlockValues, *blockB = both ? blockA + kBlockValues : blockA;
    Rows rows;
    for (std::size_t j = 0; j < 8; ++j)
      rows[j] = pairOf(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(blockA + 8 * j)),
                       _mm256_loadu_si256(reinterpret_cast<const __m256i *>(blockB + 8 * j)));
    storeQuantised(out + a * kBlockValues, out + (a + 1) * kBlockValues, both, rows, t);
  }
}

bool runs() { return BLOCKDCT_CPU_HAS_AVX512(); }

}  // namespace

extern const Kernel avx512 = {"avx512",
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

BLOCKDCT_AVX512_END

#else

namespace blockdct::kernels {
extern const Kernel avx512 = {"avx512", nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr, nullptr, nullptr};
}  // namespace blockdct::kernels

#endif
