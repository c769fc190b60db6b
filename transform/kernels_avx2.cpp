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

// Row j of the result holds lane j of every input row.
BLOCKDCT_INLINE Rows transpose(const Rows &r) {
  __m256i t[8], u[8];
  BLOCKDCT_UNROLL for (std::size_t i = 0; i < 8; i += 2) {
    t[i] = _mm256_unpacklo_epi32(r[i].v, r[i + 1].v);
    t[i + 1] = _mm256_unpackhi_epi32(r[i].v, r[i + 1].v);
  }
  BLOCKDCT_UNROLL for (std::size_t i = 0; i < 8; i += 4) {
    u[i] = _mm256_unpacklo_epi64(t[i], t[i + 2]);
    u[i + 1] = _mm256_unpackhi_epi64(t[i], t[i + 2]);
    u[i + 2] = _mm256_unpacklo_epi64(t[i + 1], t[i + 3]);
    u[i + 3] = _mm256_unpackhi_epi64(t[i + 1], t[i + 3]);
  }
  Rows out;
  BLOCKDCT_UNROLL for (std::size_t j = 0; j < 4; ++j) {
    out[j] = Vec8(_mm256_permute2x128_si256(u[j], u[j + 4], 0x20));
    out[j + 4] = Vec8(_mm256_permute2x128_si256(u[j], u[j + 4], 0x31));
  }
  return out;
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

BLOCKDCT_INLINE void store(double *out, const Rows &rows) {
  BLOCKDCT_UNROLL for (std::size_t j = 0; j < 8; ++j) {
    const __m256i v = rows[j].v;
    _mm256_storeu_pd(out + 8 * j, _mm256_cvtepi32_pd(_mm256_castsi256_si128(v)));
    _mm256_storeu_pd(out + 8 * j + 4, _mm256_cvtepi32_pd(_mm256_extracti128_si256(v, 1)));
  }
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
// round; the transposes stand where the block's storage order does not give that.
template <bool RowMajor>
BLOCKDCT_INLINE Rows fdctFirstPass(const double *in) {
  if constexpr (RowMajor) return transpose(fdctPass1(loadTruncated(in)));
  else return transpose(fdctPass1(transpose(loadTruncated(in))));
}

template <bool RowMajor>
BLOCKDCT_INLINE void fdctSecondPass(double *out, const Rows &w) {
  if constexpr (RowMajor) store(out, transpose(fdctPass2(w)));
  else store(out, fdctPass2(w));
}

// `q` is the table as the first pass wants it: lane p of row j for row p, column j.
template <bool RowMajor>
BLOCKDCT_INLINE Rows idctFirstPass(const double *coef, const Rows &q) {
  Rows c = loadTruncated(coef);
  if constexpr (RowMajor) c = transpose(c);
  BLOCKDCT_UNROLL for (Vec8 &v : c) v = lowSigned16(v);
  Rows x;
  BLOCKDCT_UNROLL for (std::size_t j = 0; j < 8; ++j) x[j] = c[j] * q[j];
  // Rows first; the shortcut tests the coefficients, not their products with the table.
  return transpose(flatOr(zeroAcLaneMask(c), idctPass1Flat(x[0]), x, idctPass1<Vec8>));
}

template <bool RowMajor>
BLOCKDCT_INLINE void idctSecondPass(double *out, const Rows &w) {
  const Rows y = flatOr(zeroAcLaneMask(w), idctPass2Flat(w[0]), w, idctPass2<Vec8>);
  if constexpr (RowMajor) store(out, y);
  else store(out, transpose(y));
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

template <bool RowMajor>
BLOCKDCT_INLINE void fdctEach(double *out, const double *in, std::size_t count) {
  overlapBlocks(
      count,
      [in](std::size_t b) BLOCKDCT_LAMBDA_INLINE { return fdctFirstPass<RowMajor>(in + b * kBlockValues); },
      [out](std::size_t b, const Rows &w)
          BLOCKDCT_LAMBDA_INLINE { fdctSecondPass<RowMajor>(out + b * kBlockValues, w); });
}

template <bool RowMajor>
BLOCKDCT_INLINE void idctEach(double *out, const double *coef, const double *table, std::size_t count) {
  // Read before the first block's output, which may be the table itself.
  Rows q = loadTruncated(table);
  if constexpr (RowMajor) q = transpose(q);
  overlapBlocks(
      count,
      [coef, &q](std::size_t b) BLOCKDCT_LAMBDA_INLINE { return idctFirstPass<RowMajor>(coef + b * kBlockValues, q); },
      [out](std::size_t b, const Rows &w)
          BLOCKDCT_LAMBDA_INLINE { idctSecondPass<RowMajor>(out + b * kBlockValues, w); });
}

bool runs() { return BLOCKDCT_CPU_HAS_AVX2(); }

void fdctBlocks(double *out, const double *in, std::size_t count) { fdctEach<false>(out, in, count); }

void idctBlocks(double *out, const double *coef, const double *table, std::size_t count) {
  idctEach<false>(out, coef, table, count);
}

void fdctBlocksRowMajor(double *out, const double *in, std::size_t count) { fdctEach<true>(out, in, count); }

void idctBlocksRowMajor(double *out, const double *coef, const double *table, std::size_t count) {
  idctEach<true>(out, coef, table, count);
}

}  // namespace

extern const Kernel avx2 = {"avx2", runs, fdctBlocks, idctBlocks, fdctBlocksRowMajor, idctBlocksRowMajor};

}  // namespace blockdct::kernels

BLOCKDCT_AVX2_END

#else

namespace blockdct::kernels {
extern const Kernel avx2 = {"avx2", nullptr, nullptr, nullptr, nullptr, nullptr};
}  // namespace blockdct::kernels

#endif
