// The one-dimensional 8-point transforms of a run, and the scaling of each pass.
// A run holds eight values in position order; in a coefficient block position 0 is the
// lowest frequency.
#pragma once

#include <array>
#include <cstddef>

#include "fixed_point.h"

namespace blockdct {

template <class T>
using Run = std::array<T, 8>;

// Forward transform of one run, in frequency order, before the pass's final scaling.
template <class T>
BLOCKDCT_INLINE constexpr Run<T> fdctRun(const Run<T> &x) {
  const T s0 = x[0] + x[7], s1 = x[1] + x[6], s2 = x[2] + x[5], s3 = x[3] + x[4];
  const T g3 = x[0] - x[7], g2 = x[1] - x[6], g1 = x[2] - x[5], g0 = x[3] - x[4];
  const T e0 = s0 + s3, e3 = s0 - s3, e1 = s1 + s2, e2 = s1 - s2;
  const auto [p, q] = evenRotation(e2, e3);
  const auto [r0, r1, r2, r3] = oddRotation(g0, g1, g2, g3);
  return {e0 + e1, r3, p, r2, e0 - e1, r1, q, r0};
}

// First forward pass: the result keeps 2 extra fraction bits for the second pass.
template <class T>
BLOCKDCT_INLINE constexpr Run<T> fdctPass1(const Run<T> &x) {
  Run<T> y = fdctRun(x);
  BLOCKDCT_UNROLL for (std::size_t j = 0; j < 8; ++j) y[j] = (j % 4 == 0) ? (y[j] << 2) : descale(y[j], 11);
  return y;
}

// Second forward pass: removes the extra bits and the multipliers' 13 fraction bits.
template <class T>
BLOCKDCT_INLINE constexpr Run<T> fdctPass2(const Run<T> &x) {
  Run<T> y = fdctRun(x);
  BLOCKDCT_UNROLL for (std::size_t j = 0; j < 8; ++j) y[j] = descale(y[j], (j % 4 == 0) ? 2 : 15);
  return y;
}

// Inverse transform of one run of coefficients, in position order, unshifted.
template <class T>
BLOCKDCT_INLINE constexpr Run<T> idctRun(const Run<T> &x) {
  const auto [t3, t2] = evenRotation(x[6], x[2]);
  const T t0 = (x[0] + x[4]) << 13, t1 = (x[0] - x[4]) << 13;
  const T e10 = t0 + t3, e13 = t0 - t3, e11 = t1 + t2, e12 = t1 - t2;
  const auto [r0, r1, r2, r3] = oddRotation(x[7], x[5], x[3], x[1]);
  return {e10 + r3, e11 + r2, e12 + r1, e13 + r0, e13 - r0, e12 - r1, e11 - r2, e10 - r3};
}

// First inverse pass, on dequantised coefficients; keeps 2 extra fraction bits.
template <class T>
BLOCKDCT_INLINE constexpr Run<T> idctPass1(const Run<T> &x) {
  Run<T> y = idctRun(x);
  BLOCKDCT_UNROLL for (T &v : y) v = descale(v, 11);
  return y;
}

// The first pass's value at every position of a run whose AC coefficients are all zero.
template <class T>
BLOCKDCT_INLINE constexpr T idctPass1Flat(T dc) {
  return dc << 2;
}

// Second inverse pass: samples, level-shifted and limited to 0..255.
template <class T>
BLOCKDCT_INLINE constexpr Run<T> idctPass2(const Run<T> &x) {
  Run<T> y = idctRun(x);
  BLOCKDCT_UNROLL for (T &v : y) v = clampSample(descale(v, 18));
  return y;
}

// The second pass's sample at every position of a run whose AC values are all zero.
template <class T>
BLOCKDCT_INLINE constexpr T idctPass2Flat(T dc) {
  return clampSample(descale(dc, 5));
}

}  // namespace blockdct
