// AVX2 kernels: the eight runs of a pass go across the eight 32-bit lanes, and the shared
// rules of fixed_point.h and butterflies.h are evaluated on Vec8 in place of Wrap32; the
// batch loops are kernels_x86.h's, on the traits below. Every function of this file is
// compiled for AVX2 (BLOCKDCT_AVX2_BEGIN, compiler.h) and is entered only through the table
// at its end, after the processor check. It instantiates the shared templates with its own
// lane type only and defines nothing outside this file but the table, so nothing compiled
// here can stand in for code that the portable path runs. A build without the kernel gets
// the table of a kernel left out.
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
#include "kernels_x86.h"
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

// The multipliers of the rules (fixed_point.h), each in every lane of a row of its own.
struct Multiplier {
  alignas(32) std::int32_t lanes[8];
};
constexpr Multiplier lanesOf(std::int32_t k) { return {{k, k, k, k, k, k, k, k}}; }
constexpr Multiplier kMultipliers[] = {lanesOf(k2446),  lanesOf(k4433),  lanesOf(k6270),   lanesOf(k9633),
                                       lanesOf(k12299), lanesOf(k15137), lanesOf(k16819),  lanesOf(k25172),
                                       lanesOf(-k3196), lanesOf(-k7373), lanesOf(-k16069), lanesOf(-k20995)};

// a times multiplier M, which the multiplication reads from memory itself: GCC would build
// each multiplier from a general register, in three instructions, at every use.
template <std::size_t M>
BLOCKDCT_INLINE Vec8 timesMultiplier(Vec8 a) {
  __m256i product;
  __asm__("vpmulld %2, %1, %0" : "=x"(product) : "x"(a.v), "m"(kMultipliers[M]));
  return Vec8(product);
}

Vec8 operator*(Vec8 a, std::int32_t k) {
  if (__builtin_constant_p(k)) {
    switch (k) {
      case k2446: return timesMultiplier<0>(a);
      case k4433: return timesMultiplier<1>(a);
      case k6270: return timesMultiplier<2>(a);
      case k9633: return timesMultiplier<3>(a);
      case k12299: return timesMultiplier<4>(a);
      case k15137: return timesMultiplier<5>(a);
      case k16819: return timesMultiplier<6>(a);
      case k25172: return timesMultiplier<7>(a);
      case -k3196: return timesMultiplier<8>(a);
      case -k7373: return timesMultiplier<9>(a);
      case -k16069: return timesMultiplier<10>(a);
      case -k20995: return timesMultiplier<11>(a);
      default: break;
    }
  }
  return a * Vec8(k);
}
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

// Four doubles from four 32-bit values, stored plainly or streamed. Streaming stores of
// 16 bytes need an output aligned to 16 bytes only (as every host's allocations are), and
// four fill a cache line as well as two of 32 bytes do. This and the halves' accessors are
// free functions, not lambdas: on i386 GCC gives a lambda that passes or returns a vector
// the calling convention of code without SSE.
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

// Rows j and j + 1, sixteen 32-bit values, as 16-bit values in order, limited to int16.
BLOCKDCT_INLINE __m256i pack16(__m256i a, __m256i b) {
  return _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), 0xD8);
}

// A batch's output of doubles, block after block; streamed, it is fenced at the end.
template <bool Streaming>
struct DoubleWriter {
  explicit DoubleWriter(double *first) : out(first) {}
  BLOCKDCT_INLINE void finish() {
    if constexpr (Streaming) _mm_sfence();
  }
  double *out;
};

// One block per vector, its eight rows across the lanes.
struct Avx2 {
  using Lane = Vec8;
  using Rows = blockdct::kernels::Rows;
  using Mask = __m256i;
  template <bool Streaming>
  using Writer = DoubleWriter<Streaming>;

  static constexpr std::size_t kBlocks = 1;
  // Batches of at least 131,072 blocks (64 MiB out, twice the last-level cache) are
  // written past the caches, both transforms, each block's input fetched four blocks
  // ahead; in cache, the prefetch costs more than it gains.
  static constexpr std::size_t kPrefetchBlocks = 4;
  static constexpr bool kPrefetchInCache = false;
  static constexpr std::size_t kStreamingBlocks = kAvx2StreamingBlocks;
  static constexpr std::uintptr_t kStreamingAlignment = 16;

  // Decoding multiplies its 16-bit coefficients by the 32-bit table as they stand: no
  // check of the table, and no shift before the shortcut's test.
  static constexpr bool kDecodeTable16 = false;

  static bool runs() { return BLOCKDCT_CPU_HAS_AVX2(); }

  BLOCKDCT_INLINE static Rows transpose(const Rows &r) {
    const Rows u = transposeHalves(r);
    Rows out;
    BLOCKDCT_UNROLL for (std::size_t j = 0; j < 4; ++j) {
      out[j] = Vec8(_mm256_permute2x128_si256(u[j].v, u[j + 4].v, 0x20));
      out[j + 4] = Vec8(_mm256_permute2x128_si256(u[j].v, u[j + 4].v, 0x31));
    }
    return out;
  }

  // Row j of a block is storage indices 8j..8j+7. The hardware's truncating conversion
  // gives -2^31 for NaN, infinities and out-of-range values, which is truncToInt.
  BLOCKDCT_INLINE static Rows loadTruncated(const double *in, const double *) {
    Rows rows;
    BLOCKDCT_UNROLL for (std::size_t j = 0; j < 8; ++j) {
      const __m128i lo = _mm256_cvttpd_epi32(_mm256_loadu_pd(in + 8 * j));
      const __m128i hi = _mm256_cvttpd_epi32(_mm256_loadu_pd(in + 8 * j + 4));
      rows[j] = Vec8(_mm256_set_m128i(hi, lo));
    }
    return rows;
  }

  BLOCKDCT_INLINE static Rows loadWords(const std::int32_t *in, const std::int32_t *) {
    Rows rows;
    BLOCKDCT_UNROLL for (std::size_t j = 0; j < 8; ++j) rows[j] =
        Vec8(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + 8 * j)));
    return rows;
  }

  BLOCKDCT_INLINE static Rows loadSamples(const std::uint8_t *samples, const std::uint8_t *, std::ptrdiff_t lineStep) {
    Rows rows;
    const __m256i shift = _mm256_set1_epi32(128);
    BLOCKDCT_UNROLL for (std::size_t j = 0; j < 8; ++j) {
      const __m128i bytes =
          _mm_loadl_epi64(reinterpret_cast<const __m128i *>(samples + static_cast<std::ptrdiff_t>(j) * lineStep));
      rows[j] = Vec8(_mm256_sub_epi32(_mm256_cvtepu8_epi32(bytes), shift));
    }
    return rows;
  }

  template <std::size_t C, bool Inner>
  BLOCKDCT_INLINE static Rows loadInterleaved(const std::uint8_t *tile, std::size_t ch, const std::uint8_t *,
                                              std::size_t, std::ptrdiff_t lineStep) {
    Rows rows;
    const __m256i shift = _mm256_set1_epi32(128);
    BLOCKDCT_UNROLL for (std::size_t j = 0; j < 8; ++j) rows[j] =
        Vec8(_mm256_sub_epi32(channelWords<C, Inner>(tile + static_cast<std::ptrdiff_t>(j) * lineStep, ch), shift));
    return rows;
  }

  BLOCKDCT_INLINE static Rows loadCoefficients(const std::int16_t *coef, const std::int16_t *) {
    Rows rows;
    BLOCKDCT_UNROLL for (std::size_t j = 0; j < 8; ++j) rows[j] =
        Vec8(_mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(coef + 8 * j))));
    return rows;
  }

  // All-ones in each lane whose positions 1..7 are zero, zero elsewhere.
  template <bool Low16>
  BLOCKDCT_INLINE static Mask zeroAcLanes(const Rows &r) {
    __m256i any = r[1].v;
    BLOCKDCT_UNROLL for (std::size_t j = 2; j < 8; ++j) any = _mm256_or_si256(any, r[j].v);
    if constexpr (Low16) any = _mm256_slli_epi32(any, 16);
    return _mm256_cmpeq_epi32(any, _mm256_setzero_si256());
  }

  BLOCKDCT_INLINE static bool allLanes(Mask m) { return _mm256_movemask_epi8(m) == -1; }
  BLOCKDCT_INLINE static bool anyLane(Mask m) { return _mm256_movemask_epi8(m) != 0; }
  BLOCKDCT_INLINE static Vec8 select(Mask m, Vec8 flat, Vec8 v) { return Vec8(_mm256_blendv_epi8(v.v, flat.v, m)); }

  // One multiply-add of 16-bit pairs: the high pair contributes c's upper bits times zero.
  BLOCKDCT_INLINE static Vec8 madd16(Vec8 c, Vec8 q16) { return Vec8(_mm256_madd_epi16(c.v, q16.v)); }

  BLOCKDCT_INLINE static bool fits16(const Rows &q) {
    __m256i wide = _mm256_setzero_si256();
    for (const Vec8 &v : q) wide = _mm256_or_si256(wide, _mm256_xor_si256(v.v, lowSigned16(v).v));
    return _mm256_testz_si256(wide, wide) != 0;
  }

  BLOCKDCT_INLINE static Vec8 low16(Vec8 v) { return Vec8(_mm256_and_si256(v.v, _mm256_set1_epi32(0xffff))); }

  // Transposed, the rows stored are those of transpose(rows), taken by halves from
  // transposeHalves(rows).
  template <bool Transposed, bool Streaming>
  BLOCKDCT_INLINE static void storeDoubles(Writer<Streaming> &writer, std::size_t a, bool, const Rows &rows) {
    double *out = writer.out + a * kBlockValues;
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

  // quantise.h's rule on eight values with their entries: the quotient from the float
  // reciprocal, the sign of y put back; the packing to 16 bits limits it to -32768..32767.
  struct TableRows {
    __m256i half[8];
    __m256 reciprocal[8];
  };

  static TableRows tableRows(const QuantTable &t) {
    TableRows rows;
    for (std::size_t j = 0; j < 8; ++j) {
      rows.half[j] = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(t.half + 8 * j));
      rows.reciprocal[j] = _mm256_loadu_ps(t.reciprocal + 8 * j);
    }
    return rows;
  }
  static TableRows tableRows(const QuantTable &t, const QuantTable &) { return tableRows(t); }

  BLOCKDCT_INLINE static __m256i quantise(__m256i y, __m256i half, __m256 reciprocal) {
    const __m256i n = _mm256_add_epi32(_mm256_abs_epi32(y), half);
    return _mm256_sign_epi32(_mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(n), reciprocal)), y);
  }

  BLOCKDCT_INLINE static void storeQuantised(std::int16_t *out, std::int16_t *, bool, const Rows &y,
                                             const TableRows &t) {
    BLOCKDCT_UNROLL for (std::size_t j = 0; j < 8; j += 2) {
      const __m256i a = quantise(y[j].v, t.half[j], t.reciprocal[j]);
      const __m256i b = quantise(y[j + 1].v, t.half[j + 1], t.reciprocal[j + 1]);
      _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + 8 * j), pack16(a, b));
    }
  }

  // Samples 0..255, eight rows of 8 bytes, lineStep apart.
  BLOCKDCT_INLINE static void storeSamples(std::uint8_t *out, std::uint8_t *, bool, std::ptrdiff_t lineStep,
                                           const Rows &s) {
    BLOCKDCT_UNROLL for (std::size_t j = 0; j < 8; j += 4) {
      // Bytes of rows j, j + 2 in the low half and j + 1, j + 3 in the high half.
      const __m256i bytes = _mm256_packus_epi16(pack16(s[j].v, s[j + 1].v), pack16(s[j + 2].v, s[j + 3].v));
      const __m128i lo = _mm256_castsi256_si128(bytes), hi = _mm256_extracti128_si256(bytes, 1);
      const auto line = [out, lineStep](std::size_t i) BLOCKDCT_LAMBDA_INLINE {
        return reinterpret_cast<__m128i *>(out + static_cast<std::ptrdiff_t>(i) * lineStep);
      };
      // 8-byte stores of any alignment.
      _mm_storel_epi64(line(j), lo);
      _mm_storel_epi64(line(j + 1), hi);
      _mm_storel_epi64(line(j + 2), _mm_unpackhi_epi64(lo, lo));
      _mm_storel_epi64(line(j + 3), _mm_unpackhi_epi64(hi, hi));
    }
  }

  // The same 64 bytes as two vectors at `block`, for a tile's pixels (storeTile).
  BLOCKDCT_INLINE static void storePackedSamples(std::uint8_t *block, const Rows &s) {
    BLOCKDCT_UNROLL for (std::size_t j = 0; j < 8; j += 4) {
      const __m256i bytes = _mm256_packus_epi16(pack16(s[j].v, s[j + 1].v), pack16(s[j + 2].v, s[j + 3].v));
      _mm256_store_si256(reinterpret_cast<__m256i *>(block + 8 * j), bytes);
    }
  }
};

}  // namespace

extern const Kernel avx2 = kernelOf<Avx2>("avx2");

}  // namespace blockdct::kernels

BLOCKDCT_AVX2_END

#else

namespace blockdct::kernels {
extern const Kernel avx2 = {"avx2",  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
}  // namespace blockdct::kernels

#endif
