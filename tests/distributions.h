// The distributions of blocks and tables on which the library is checked against the
// reference model, bit for bit: plain samples, wide and wrapping values, fractions and
// non-finite values, codec-like sparse coefficients that take and miss each shortcut,
// coefficients beyond 16 bits, and odd tables. The reference suite and the Python suite's
// fixture draw from the same ones.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <random>

namespace blockdct::testing {

class Rng {
 public:
  explicit Rng(unsigned seed) : gen_(seed) {}
  // A whole number in lo..hi.
  double integer(double lo, double hi) {
    return static_cast<double>(std::uniform_int_distribution<std::int64_t>(static_cast<std::int64_t>(lo),
                                                                           static_cast<std::int64_t>(hi))(gen_));
  }
  double real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(gen_); }
  bool chance(double p) { return std::bernoulli_distribution(p)(gen_); }
  std::size_t pick(std::size_t n) { return static_cast<std::size_t>(integer(0, static_cast<double>(n) - 1)); }
  template <class T, std::size_t N>
  T of(const T (&values)[N]) {
    return values[pick(N)];
  }

 private:
  std::mt19937_64 gen_;
};

// Values that only the conversion rules decide: non-finite, just inside and just outside
// the 32-bit range, huge, fractions either side of zero, and values whose low 16 bits
// wrap or are the edges of the 16-bit range.
inline double special(Rng &rng) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const double values[] = {kNaN,          kInf,          -kInf,         2147483647.5, 2147483647.9, 2147483648.0,
                           -2147483648.5, -2147483648.9, -2147483649.0, 1e300,        -1e300,       0.99,
                           -0.99,         0.5,           -0.5,          -0.0,         4294967296.0, 65544.0,
                           40000.0,       32768.0,       -32769.0,      65535.0,      65535.9,      65536.0};
  return rng.of(values);
}

using BlockMaker = std::function<void(Rng &, double *)>;

template <class F>
BlockMaker eachValue(F f) {
  return [f](Rng &rng, double *b) {
    for (int k = 0; k < 64; ++k) b[k] = f(rng);
  };
}

// Smooth image-like samples: a plane with noise, level-shifted and limited as 8-bit
// samples are.
inline void imageLike(Rng &rng, double *b) {
  const double base = rng.real(-128, 127), dr = rng.real(-20, 20), dc = rng.real(-20, 20), noise = rng.real(0, 30);
  for (int k = 0; k < 64; ++k) {
    const double v = std::round(base + dr * (k % 8) + dc * (k / 8) + rng.real(-noise, noise));
    b[k] = std::fmin(127, std::fmax(-128, v));
  }
}

// Coefficients as a codec leaves them: mostly zero, with blocks that have only a DC term,
// only a first row, only a first column, or a few terms that fade with frequency.
inline void codecLike(Rng &rng, double *b) {
  for (int k = 0; k < 64; ++k) b[k] = 0;
  b[0] = rng.integer(-128, 128);
  switch (rng.pick(5)) {
    case 0: break;  // DC only
    case 1:
      for (int c = 1; c < 8; ++c)
        if (rng.chance(0.5)) b[8 * c] = rng.integer(-20, 20);
      break;  // row 0
    case 2:
      for (int r = 1; r < 8; ++r)
        if (rng.chance(0.5)) b[r] = rng.integer(-20, 20);
      break;  // column 0
    default:
      for (int k = 1; k < 64; ++k) {
        const int frequency = k % 8 + k / 8;
        if (rng.chance(0.6 / (1 + frequency))) b[k] = rng.integer(-40.0 / (1 + frequency), 40.0 / (1 + frequency));
      }
  }
}

inline void typicalTable(Rng &rng, double *t) {
  for (int k = 0; k < 64; ++k) t[k] = rng.integer(1, 16 + 12 * (k % 8 + k / 8));
}

// Tables with the entries whose rules are easy to get wrong, among ordinary ones.
inline void oddTable(Rng &rng, double *t) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const double odd[] = {0, 1, 262144, 65537, -1, -16, -262144, kNaN, 1.5, -0.5, kInf, 4294967296.0};
  for (int k = 0; k < 64; ++k) t[k] = rng.chance(0.4) ? rng.of(odd) : rng.integer(1, 64);
}

// Tables at the edge of 16 bits: entries that truncate into -32768..32767, negative ones
// among them, and in half the tables one entry just outside that range.
inline void edge16Table(Rng &rng, double *t) {
  const double inside[] = {-32768, -32768.9, 32767, 32767.9, -1, 0, -0.5, 2, -300};
  for (int k = 0; k < 64; ++k) t[k] = rng.chance(0.3) ? rng.of(inside) : rng.integer(-32768, 32767);
  if (rng.chance(0.5)) t[rng.pick(64)] = rng.chance(0.5) ? 32768 : -32769;
}

// Every kind of value at once, most of them zero: specials, powers of two up to 2^32,
// fractions and whole numbers; now and then whole runs are zero, or all but the DC term,
// so that both shortcuts are taken and missed within one block.
inline void valueMix(Rng &rng, double *b) {
  for (int k = 0; k < 64; ++k) {
    switch (rng.pick(8)) {
      case 0: b[k] = special(rng); break;
      case 1: b[k] = std::ldexp(rng.real(-1, 1), static_cast<int>(rng.pick(33))); break;
      case 2: b[k] = rng.real(-300, 300); break;
      case 3: b[k] = rng.integer(-2048, 2048); break;
      default: b[k] = 0;
    }
  }
  if (rng.chance(0.5))
    for (int k = 0; k < 64; ++k)
      if (k % 8 != 0 && rng.pick(4) != 0) b[k] = 0;
  if (rng.chance(0.25))
    for (int k = 1; k < 64; ++k) b[k] = 0;
}

// Tables of ones, of small steps, and of the whole mix.
inline void mixTable(Rng &rng, double *t) {
  switch (rng.pick(3)) {
    case 0:
      for (int k = 0; k < 64; ++k) t[k] = 1;
      break;
    case 1:
      for (int k = 0; k < 64; ++k) t[k] = 1 + k % 16;
      break;
    default: valueMix(rng, t);
  }
}

struct Distribution {
  const char *name;
  BlockMaker block;
  BlockMaker table;  // inverse only
};

inline void PrintTo(const Distribution &d, std::ostream *os) { *os << d.name; }

inline const Distribution kForward[] = {
    {"samples_8bit", eachValue([](Rng &r) { return r.integer(0, 255); }), nullptr},
    {"level_shifted",
     [](Rng &r, double *b) {
       r.chance(0.5) ? imageLike(r, b) : eachValue([](Rng &q) { return q.integer(-128, 127); })(r, b);
     },
     nullptr},
    {"within_2_20", eachValue([](Rng &r) { return r.integer(-1048576, 1048576); }), nullptr},
    {"full_32bit", eachValue([](Rng &r) { return r.integer(-2147483648.0, 2147483647.0); }), nullptr},
    {"fractional_and_special", eachValue([](Rng &r) { return r.chance(0.08) ? special(r) : r.real(-3000, 3000); }),
     nullptr},
    {"value_mix", valueMix, nullptr},
};

inline const Distribution kInverse[] = {
    {"codec_sparse", codecLike, typicalTable},
    {"dense_in_range", eachValue([](Rng &r) { return r.integer(-1024, 1024); }),
     [](Rng &r, double *t) {
       for (int k = 0; k < 64; ++k) t[k] = r.integer(1, 16);
     }},
    {"beyond_16bit", eachValue([](Rng &r) {
       return r.chance(0.5) ? r.integer(-2147483648.0, 2147483647.0) : r.integer(-262144, 262144);
     }),
     typicalTable},
    {"fractional_and_special",
     [](Rng &r, double *b) {
       codecLike(r, b);
       for (int k = 0; k < 64; ++k)
         if (r.chance(0.1)) b[k] = r.chance(0.5) ? special(r) : r.real(-70000, 70000);
     },
     typicalTable},
    {"odd_tables",
     [](Rng &r, double *b) {
       r.chance(0.5) ? codecLike(r, b) : eachValue([](Rng &q) { return q.integer(-300, 300); })(r, b);
     },
     oddTable},
    {"value_mix", valueMix, mixTable},
    {"tables_16bit_edges",
     [](Rng &r, double *b) {
       r.chance(0.5) ? codecLike(r, b) : eachValue([](Rng &q) {
         return q.chance(0.5) ? q.integer(-2147483648.0, 2147483647.0) : q.integer(-70000, 70000);
       })(r, b);
     },
     edge16Table},
};

}  // namespace blockdct::testing
