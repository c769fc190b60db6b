// Every operation is done on 64-bit integers and brought back to 32-bit two's complement
// by wrap32, so that no step can overflow or depend on how the language converts or
// shifts negative values.
#include "reference_transforms.h"

#include <cmath>
#include <cstdint>

namespace reference {
namespace {

using I32 = std::int32_t;
using I64 = std::int64_t;

constexpr I64 k2to32 = I64{1} << 32;
constexpr I64 k2to31 = I64{1} << 31;

// The one reduction: x modulo 2^32, as a value in -2^31 .. 2^31 - 1.
I32 wrap32(I64 x) {
  I64 m = x % k2to32;
  if (m < 0) m += k2to32;
  if (m >= k2to31) m -= k2to32;
  return static_cast<I32>(m);
}

I32 add(I32 a, I32 b) { return wrap32(I64{a} + I64{b}); }
I32 sub(I32 a, I32 b) { return wrap32(I64{a} - I64{b}); }
I32 mul(I32 a, I32 b) { return wrap32(I64{a} * I64{b}); }
I32 shiftLeft(I32 a, int n) { return wrap32(I64{a} * (I64{1} << n)); }

// floor(a / 2^n), written as a division so that it rounds toward minus infinity by
// construction.
I32 shiftRight(I32 a, int n) {
  const I64 d = I64{1} << n;
  I64 r = I64{a} % d;
  if (r < 0) r += d;
  return static_cast<I32>((I64{a} - r) / d);
}

I32 descale(I32 x, int n) { return shiftRight(add(x, static_cast<I32>(I64{1} << (n - 1))), n); }

// Truncation toward zero; NaN, infinities and values outside the 32-bit range give -2^31.
I32 truncToInt(double d) {
  if (std::isnan(d) || std::isinf(d)) return INT32_MIN;
  const double t = std::trunc(d);
  if (t < -2147483648.0 || t > 2147483647.0) return INT32_MIN;
  return static_cast<I32>(t);
}

// The value modulo 2^16, as a value in -32768 .. 32767.
I32 low16(I32 v) {
  I64 m = I64{v} % 65536;
  if (m < 0) m += 65536;
  if (m >= 32768) m -= 65536;
  return static_cast<I32>(m);
}

I32 clampSample(I32 x) {
  const I64 v = I64{x} + 128;
  return static_cast<I32>(v < 0 ? 0 : v > 255 ? 255 : v);
}

struct EvenOut {
  I32 P, Q;
};

// R(a, b): m = (a + b) x 4433; P = m + b x 6270; Q = m - a x 15137.
EvenOut evenRotation(I32 a, I32 b) {
  const I32 m = mul(add(a, b), 4433);
  return {add(m, mul(b, 6270)), sub(m, mul(a, 15137))};
}

struct OddOut {
  I32 r0, r1, r2, r3;
};

OddOut oddRotation(I32 g0, I32 g1, I32 g2, I32 g3) {
  // step 1
  I32 z1 = add(g0, g3);
  I32 z2 = add(g1, g2);
  I32 z3 = add(g0, g2);
  I32 z4 = add(g1, g3);
  // step 2
  const I32 z5 = mul(add(z3, z4), 9633);
  // step 3
  const I32 h0 = mul(g0, 2446);
  const I32 h1 = mul(g1, 16819);
  const I32 h2 = mul(g2, 25172);
  const I32 h3 = mul(g3, 12299);
  // step 4
  z1 = mul(z1, -7373);
  z2 = mul(z2, -20995);
  z3 = add(mul(z3, -16069), z5);
  z4 = add(mul(z4, -3196), z5);
  // step 5
  return {add(add(h0, z1), z3), add(add(h1, z2), z4), add(add(h2, z2), z3), add(add(h3, z1), z4)};
}

// One forward run x0..x7 to y0..y7. The first pass shifts y0 and y4 left by 2 and
// descales the rest by 11; the second descales y0 and y4 by 2 and the rest by 15.
void forwardRun(const I32 x[8], I32 y[8], bool firstPass) {
  const I32 s0 = add(x[0], x[7]), s1 = add(x[1], x[6]), s2 = add(x[2], x[5]), s3 = add(x[3], x[4]);
  const I32 g3 = sub(x[0], x[7]), g2 = sub(x[1], x[6]), g1 = sub(x[2], x[5]), g0 = sub(x[3], x[4]);
  const I32 e0 = add(s0, s3), e3 = sub(s0, s3), e1 = add(s1, s2), e2 = sub(s1, s2);
  const int odd = firstPass ? 11 : 15;
  if (firstPass) {
    y[0] = shiftLeft(add(e0, e1), 2);
    y[4] = shiftLeft(sub(e0, e1), 2);
  } else {
    y[0] = descale(add(e0, e1), 2);
    y[4] = descale(sub(e0, e1), 2);
  }
  const EvenOut even = evenRotation(e2, e3);
  y[2] = descale(even.P, odd);
  y[6] = descale(even.Q, odd);
  const OddOut r = oddRotation(g0, g1, g2, g3);
  y[7] = descale(r.r0, odd);
  y[5] = descale(r.r1, odd);
  y[3] = descale(r.r2, odd);
  y[1] = descale(r.r3, odd);
}

// The inverse butterfly of one run of values X0..X7, before its descaling: the values
// for positions 0..7.
void inverseRun(const I32 X[8], I32 v[8]) {
  const EvenOut even = evenRotation(X[6], X[2]);
  const I32 t3 = even.P, t2 = even.Q;
  const I32 t0 = shiftLeft(add(X[0], X[4]), 13);
  const I32 t1 = shiftLeft(sub(X[0], X[4]), 13);
  const I32 e10 = add(t0, t3), e13 = sub(t0, t3), e11 = add(t1, t2), e12 = sub(t1, t2);
  const OddOut r = oddRotation(X[7], X[5], X[3], X[1]);
  v[0] = add(e10, r.r3);
  v[7] = sub(e10, r.r3);
  v[1] = add(e11, r.r2);
  v[6] = sub(e11, r.r2);
  v[2] = add(e12, r.r1);
  v[5] = sub(e12, r.r1);
  v[3] = add(e13, r.r0);
  v[4] = sub(e13, r.r0);
}

}  // namespace

void fdct(double out[64], const double in[64]) {
  I32 w[64];
  for (int k = 0; k < 64; ++k) w[k] = truncToInt(in[k]);

  // Pass 1: contiguous runs u, storage indices 8u .. 8u + 7.
  for (int u = 0; u < 8; ++u) {
    I32 x[8], y[8];
    for (int j = 0; j < 8; ++j) x[j] = w[8 * u + j];
    forwardRun(x, y, true);
    for (int j = 0; j < 8; ++j) w[8 * u + j] = y[j];
  }
  // Pass 2: strided runs p, storage indices p, p + 8, .., p + 56.
  for (int p = 0; p < 8; ++p) {
    I32 x[8], y[8];
    for (int j = 0; j < 8; ++j) x[j] = w[p + 8 * j];
    forwardRun(x, y, false);
    for (int j = 0; j < 8; ++j) w[p + 8 * j] = y[j];
  }

  for (int k = 0; k < 64; ++k) out[k] = static_cast<double>(w[k]);
}

void idct(double out[64], const double coef[64], const double table[64]) {
  std::int16_t c[64];
  I32 q[64], w[64];
  std::int16_t s[64];
  for (int k = 0; k < 64; ++k) {
    c[k] = static_cast<std::int16_t>(low16(truncToInt(coef[k])));
    q[k] = truncToInt(table[k]);
  }

  // Pass 1: strided runs p; position j is storage index p + 8j.
  for (int p = 0; p < 8; ++p) {
    bool acZero = true;
    for (int j = 1; j < 8; ++j) acZero = acZero && c[p + 8 * j] == 0;
    if (acZero) {
      const I32 v = shiftLeft(mul(c[p], q[p]), 2);
      for (int j = 0; j < 8; ++j) w[p + 8 * j] = v;
      continue;
    }
    I32 X[8], v[8];
    for (int j = 0; j < 8; ++j) X[j] = mul(c[p + 8 * j], q[p + 8 * j]);
    inverseRun(X, v);
    for (int j = 0; j < 8; ++j) w[p + 8 * j] = descale(v[j], 11);
  }

  // Pass 2: contiguous runs u; position j is storage index 8u + j.
  for (int u = 0; u < 8; ++u) {
    I32 Y[8];
    for (int j = 0; j < 8; ++j) Y[j] = w[8 * u + j];
    bool acZero = true;
    for (int j = 1; j < 8; ++j) acZero = acZero && Y[j] == 0;
    if (acZero) {
      const I32 sample = clampSample(descale(Y[0], 5));
      for (int j = 0; j < 8; ++j) s[8 * u + j] = static_cast<std::int16_t>(sample);
      continue;
    }
    I32 v[8];
    inverseRun(Y, v);
    for (int j = 0; j < 8; ++j) s[8 * u + j] = static_cast<std::int16_t>(clampSample(descale(v[j], 18)));
  }

  for (int k = 0; k < 64; ++k) out[k] = static_cast<double>(s[k]);
}

}  // namespace reference
