// AVX-512 kernels: two blocks at a time, block A in the low 256 bits of each vector and
// block B in the high 256, so that each vector instruction does the work of two of the
// AVX2 kernel's, and one conversion turns a whole row of eight doubles into eight 32-bit
// words and back. The shared rules of fixed_point.h and butterflies.h are evaluated on
// Vec16 in place of Wrap32; the batch loops are kernels_x86.h's, on the traits below.
// Every function of this file is compiled for AVX-512 (BLOCKDCT_AVX512_BEGIN, compiler.h)
// and is entered only through the table at its end, after the processor check; as in
// kernels_avx2.cpp, nothing but the table is defined outside this file.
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

BLOCKDCT_AVX512_BEGIN

#include "block.h"
#include "butterflies.h"
#include "kernels_x86.h"
#include "quantise.h"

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

// Block A's row in the low half, block B's in the high half.
BLOCKDCT_INLINE Vec16 pairOf(__m256i a, __m256i b) {
  return Vec16(_mm512_inserti64x4(_mm512_castsi256_si512(a), b, 1));
}

// Row j of a table of eight 32-bit words per row, in both halves.
BLOCKDCT_INLINE __m512i tableRow(const std::int32_t *row) {
  return _mm512_broadcast_i64x4(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(row)));
}

// A batch's output, a run of doubles written in order eight at a time, by put().
// Plainly, each eight are stored where they go.
template <bool Streaming>
class DoubleWriter {
 public:
  explicit DoubleWriter(double *out) : next_(out) {}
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
class DoubleWriter<true> {
 public:
  explicit DoubleWriter(double *out)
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

// Two blocks per vector.
struct Avx512 {
  using Lane = Vec16;
  using Rows = blockdct::kernels::Rows;
  using Mask = __mmask16;
  template <bool Streaming>
  using Writer = DoubleWriter<Streaming>;

  static constexpr std::size_t kBlocks = 2;
  // Each pair's input is fetched eight blocks ahead, in cache too: nearer, how the stacks
  // happen to lie in memory slows some large inverses; further, the forward transform is
  // slower. From 32,768 blocks (16 MiB out, half the last-level cache) the output is
  // streamed past the caches, on any output aligned to 8 bytes.
  static constexpr std::size_t kPrefetchBlocks = 8;
  static constexpr bool kPrefetchInCache = true;
  static constexpr std::size_t kStreamingBlocks = kAvx512StreamingBlocks;
  static constexpr std::uintptr_t kStreamingAlignment = 8;

  static constexpr bool kDecodeTable16 = true;

  static bool runs() { return BLOCKDCT_CPU_HAS_AVX512(); }

  // Each block's transpose, in its own half. The first two steps stay within 128-bit
  // lanes, as in the AVX2 kernel; the last exchanges 128-bit lanes within each half.
  BLOCKDCT_INLINE static Rows transpose(const Rows &r) {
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

  // Blocks A and B as a pair; the hardware's truncating conversion gives -2^31 for NaN,
  // infinities and out-of-range values, which is truncToInt.
  BLOCKDCT_INLINE static Rows loadTruncated(const double *a, const double *b) {
    Rows rows;
    BLOCKDCT_UNROLL for (std::size_t j = 0; j < 8; ++j) rows[j] =
        pairOf(_mm512_cvttpd_epi32(_mm512_loadu_pd(a + 8 * j)), _mm512_cvttpd_epi32(_mm512_loadu_pd(b + 8 * j)));
    return rows;
  }

  BLOCKDCT_INLINE static Rows loadWords(const std::int32_t *a, const std::int32_t *b) {
    Rows rows;
    BLOCKDCT_UNROLL for (std::size_t j = 0; j < 8; ++j) rows[j] =
        pairOf(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(a + 8 * j)),
               _mm256_loadu_si256(reinterpret_cast<const __m256i *>(b + 8 * j)));
    return rows;
  }

  // Where b's rows follow a's in memory (the next block down a column-major image's
  // column, or along a row-major image's row), one 16-byte load takes row j of both.
  BLOCKDCT_INLINE static Rows loadSamples(const std::uint8_t *a, const std::uint8_t *b, std::ptrdiff_t lineStep) {
    Rows rows;
    const __m512i shift = _mm512_set1_epi32(128);
    const bool adjacent = b == a + 8;
    BLOCKDCT_UNROLL for (std::size_t j = 0; j < 8; ++j) {
      const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(j) * lineStep;
      const __m128i bytes = adjacent ? _mm_loadu_si128(reinterpret_cast<const __m128i *>(a + at))
                                     : _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(a + at)),
                                                          _mm_loadl_epi64(reinterpret_cast<const __m128i *>(b + at)));
      rows[j] = Vec16(_mm512_sub_epi32(_mm512_cvtepu8_epi32(bytes), shift));
    }
    return rows;
  }

  template <std::size_t C, bool Inner>
  BLOCKDCT_INLINE static Rows loadInterleaved(const std::uint8_t *a, std::size_t chA, const std::uint8_t *b,
                                              std::size_t chB, std::ptrdiff_t lineStep) {
    Rows rows;
    const __m512i shift = _mm512_set1_epi32(128);
    BLOCKDCT_UNROLL for (std::size_t j = 0; j < 8; ++j) {
      const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(j) * lineStep;
      rows[j] = Vec16(
          _mm512_sub_epi32(pairOf(channelWords<C, Inner>(a + at, chA), channelWords<C, Inner>(b + at, chB)).v, shift));
    }
    return rows;
  }

  BLOCKDCT_INLINE static Rows loadCoefficients(const std::int16_t *a, const std::int16_t *b) {
    Rows rows;
    BLOCKDCT_UNROLL for (std::size_t j = 0; j < 8; ++j) {
      const __m256i pair = _mm256_inserti128_si256(
          _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(a + 8 * j))),
          _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + 8 * j)), 1);
      rows[j] = Vec16(_mm512_cvtepi16_epi32(pair));
    }
    return rows;
  }

  template <bool Low16>
  BLOCKDCT_INLINE static Mask zeroAcLanes(const Rows &r) {
    __m512i any = r[1].v;
    BLOCKDCT_UNROLL for (std::size_t j = 2; j < 8; ++j) any = _mm512_or_si512(any, r[j].v);
    return _mm512_testn_epi32_mask(any, _mm512_set1_epi32(Low16 ? 0xffff : -1));
  }

  BLOCKDCT_INLINE static bool allLanes(Mask m) { return m == 0xffff; }
  // A masked blend costs less than the test that would skip it.
  BLOCKDCT_INLINE static bool anyLane(Mask) { return true; }
  BLOCKDCT_INLINE static Vec16 select(Mask m, Vec16 flat, Vec16 v) {
    return Vec16(_mm512_mask_blend_epi32(m, v.v, flat.v));
  }

  // One multiply-add of 16-bit pairs: the high pair contributes c's upper bits times zero.
  BLOCKDCT_INLINE static Vec16 madd16(Vec16 c, Vec16 q16) { return Vec16(_mm512_madd_epi16(c.v, q16.v)); }

  BLOCKDCT_INLINE static bool fits16(const Rows &q) {
    __m512i wide = _mm512_setzero_si512();
    for (const Vec16 &v : q) wide = _mm512_or_si512(wide, _mm512_xor_si512(v.v, lowSigned16(v).v));
    return _mm512_test_epi32_mask(wide, wide) == 0;
  }

  BLOCKDCT_INLINE static Vec16 low16(Vec16 v) { return Vec16(_mm512_and_si512(v.v, _mm512_set1_epi32(0xffff))); }

  // The rows of doubles of a pair, or of their transposes: block A's, then block B's when
  // `both`.
  template <bool Transposed, bool Streaming>
  BLOCKDCT_INLINE static void storeDoubles(Writer<Streaming> &out, std::size_t, bool both, const Rows &stored) {
    const Rows rows = Transposed ? transpose(stored) : stored;
    BLOCKDCT_UNROLL for (std::size_t j = 0; j < 8; ++j) out.put(_mm512_cvtepi32_pd(_mm512_castsi512_si256(rows[j].v)));
    if (both)
      BLOCKDCT_UNROLL for (std::size_t j = 0; j < 8; ++j)
          out.put(_mm512_cvtepi32_pd(_mm512_extracti64x4_epi64(rows[j].v, 1)));
  }

  // quantise.h's rule on sixteen values with their entries: the quotient from the float
  // reciprocal, negated where y < 0; the conversion to 16 bits limits it to -32768..32767.
  struct TableRows {
    __m512i half[8];
    __m512 reciprocal[8];
  };

  static TableRows tableRows(const QuantTable &t) {
    TableRows rows;
    for (std::size_t j = 0; j < 8; ++j) {
      rows.half[j] = tableRow(t.half + 8 * j);
      rows.reciprocal[j] =
          _mm512_castsi512_ps(_mm512_broadcast_i64x4(_mm256_castps_si256(_mm256_loadu_ps(t.reciprocal + 8 * j))));
    }
    return rows;
  }

  // Block A's table in the low half, block B's in the high half.
  static TableRows tableRows(const QuantTable &a, const QuantTable &b) {
    TableRows rows;
    for (std::size_t j = 0; j < 8; ++j) {
      rows.half[j] = pairOf(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(a.half + 8 * j)),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i *>(b.half + 8 * j)))
                         .v;
      rows.reciprocal[j] = _mm512_castsi512_ps(pairOf(_mm256_castps_si256(_mm256_loadu_ps(a.reciprocal + 8 * j)),
                                                      _mm256_castps_si256(_mm256_loadu_ps(b.reciprocal + 8 * j)))
                                                   .v);
    }
    return rows;
  }

  BLOCKDCT_INLINE static __m512i quantise(__m512i y, __m512i half, __m512 reciprocal) {
    const __m512i n = _mm512_add_epi32(_mm512_abs_epi32(y), half);
    const __m512i e = _mm512_cvttps_epi32(_mm512_mul_ps(_mm512_cvtepi32_ps(n), reciprocal));
    return _mm512_mask_sub_epi32(e, _mm512_cmplt_epi32_mask(y, _mm512_setzero_si512()), _mm512_setzero_si512(), e);
  }

  // The quantised rows of a pair, limited to int16: block A's to `a`, block B's to `b`
  // when `both`.
  BLOCKDCT_INLINE static void storeQuantised(std::int16_t *a, std::int16_t *b, bool both, const Rows &y,
                                             const TableRows &t) {
    BLOCKDCT_UNROLL for (std::size_t j = 0; j < 8; ++j) {
      const __m256i q = _mm512_cvtsepi32_epi16(quantise(y[j].v, t.half[j], t.reciprocal[j]));
      _mm_storeu_si128(reinterpret_cast<__m128i *>(a + 8 * j), _mm256_castsi256_si128(q));
      if (both) _mm_storeu_si128(reinterpret_cast<__m128i *>(b + 8 * j), _mm256_extracti128_si256(q, 1));
    }
  }

  // Samples 0..255 of a pair, eight rows of 8 bytes each, lineStep apart; as for the
  // loads, one 16-byte store where b's rows follow a's.
  BLOCKDCT_INLINE static void storeSamples(std::uint8_t *a, std::uint8_t *b, bool both, std::ptrdiff_t lineStep,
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
};

}  // namespace

extern const Kernel avx512 = kernelOf<Avx512>("avx512");

}  // namespace blockdct::kernels

BLOCKDCT_AVX512_END

#else

namespace blockdct::kernels {
extern const Kernel avx512 = {"avx512", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr,  nullptr, nullptr, nullptr, nullptr, nullptr};
}  // namespace blockdct::kernels

#endif
