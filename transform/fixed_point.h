// The integer rules that both transforms are built from. Every rule that is written as a
// template takes a lane type T (lane.h), so that each kernel evaluates the same definitions.
#pragma once

#include <cstdint>

#include "compiler.h"
#include "lane.h"

namespace blockdct {

// Truncation toward zero; NaN, infinities and values whose truncation leaves the 32-bit
// range become -2^31.
constexpr std::int32_t truncToInt(double d) {
  // Tested before converting: an out-of-range conversion would be undefined.
  if (d > -2147483649.0 && d < 2147483648.0) return static_cast<std::int32_t>(d);
  return INT32_MIN;
}

// x / 2^n rounded to the nearest integer, halves upward.
template <class T>
BLOCKDCT_INLINE constexpr T descale(T x, int n) {
  return (x + T(std::int32_t{1} << (n - 1))) >> n;
}

// The low 16 bits of x, read as signed.
template <class T>
BLOCKDCT_INLINE constexpr T lowSigned16(T x) {
  return (x << 16) >> 16;
}

// x + 128 limited to 0..255; x is a descaled value, well inside the range where the
// addition cannot wrap.
template <class T>
BLOCKDCT_INLINE constexpr T clampSample(T x) {
  return min(max(x + T(128), T(0)), T(255));
}

// The twelve multipliers: cosine expressions times 2^13, rounded (cK = cos(K*pi/16)).
inline constexpr std::int32_t k2446 = 2446;    // sqrt2*(c3 + c5 - c1 - c7)
inline constexpr std::int32_t k3196 = 3196;    // sqrt2*(c3 - c5)
inline constexpr std::int32_t k4433 = 4433;    // sqrt2*c6
inline constexpr std::int32_t k6270 = 6270;    // sqrt2*(c2 - c6)
inline constexpr std::int32_t k7373 = 7373;    // sqrt2*(c3 - c7)
inline constexpr std::int32_t k9633 = 9633;    // sqrt2*c3
inline constexpr std::int32_t k12299 = 12299;  // sqrt2*(c1 + c3 - c5 - c7)
inline constexpr std::int32_t k15137 = 15137;  // sqrt2*(c2 + c6)
inline constexpr std::int32_t k16069 = 16069;  // sqrt2*(c3 + c5)
inline constexpr std::int32_t k16819 = 16819;  // sqrt2*(c1 + c3 - c5 + c7)
inline constexpr std::int32_t k20995 = 20995;  // sqrt2*(c1 + c3)
inline constexpr std::int32_t k25172 = 25172;  // sqrt2*(c1 + c3 + c5 - c7)

template <class T>
struct EvenResult {
  T p, q;
};

// Even rotation R(a, b); the products stay unshifted.
template <class T>
BLOCKDCT_INLINE constexpr EvenResult<T> evenRotation(T a, T b) {
  const T m = (a + b) * k4433;
  return {m + b * k6270, m - a * k15137};
}

template <class T>
struct OddResult {
  T r0, r1, r2, r3;
};

// Odd rotation of g0..g3; the products stay unshifted.
template <class T>
BLOCKDCT_INLINE constexpr OddResult<T> oddRotation(T g0, T g1, T g2, T g3) {
  T z1 = g0 + g3;
  T z2 = g1 + g2;
  T z3 = g0 + g2;
  T z4 = g1 + g3;
  const T z5 = (z3 + z4) * k9633;
  const T h0 = g0 * k2446;
  const T h1 = g1 * k16819;
  const T h2 = g2 * k25172;
  const T h3 = g3 * k12299;
  z1 = z1 * -k7373;
  z2 = z2 * -k20995;
  z3 = z3 * -k16069 + z5;
  z4 = z4 * -k3196 + z5;
  return {h0 + z1 + z3, h1 + z2 + z4, h2 + z2 + z3, h3 + z1 + z4};
}

}  // namespace blockdct
