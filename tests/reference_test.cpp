// Every entry point and kernel path of both transforms (routes.h), in both block orders,
// against the reference model, bit for bit, on many blocks from distributions that reach every rule: plain
// samples, wide and wrapping values, fractions and non-finite values, codec-like sparse
// coefficients that take and miss each shortcut, coefficients beyond 16 bits, and odd
// tables; out of place, in place and over the table. The model itself on the worked
// examples.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "block_test_util.h"
#include "reference_transforms.h"
#include "routes.h"
#include "worked_examples.h"

#ifndef BLOCKDCT_REFERENCE_BLOCKS
#define BLOCKDCT_REFERENCE_BLOCKS 200000
#endif

namespace blockdct::testing {
namespace {

// Blocks per distribution.
constexpr std::size_t kBlocks = BLOCKDCT_REFERENCE_BLOCKS;
// Blocks per chunk; an inverse chunk shares one table.
constexpr std::size_t kChunk = 512;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

class Rng {
 public:
  explicit Rng(unsigned seed) : gen_(seed) {}
  // A whole number in lo..hi.
  double integer(double lo, double hi) {
    return static_cast<double>(std::uniform_int_distribution<std::int64_t>(
        static_cast<std::int64_t>(lo), static_cast<std::int64_t>(hi))(gen_));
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
double special(Rng &rng) {
  const double values[] = {kNaN, kInf, -kInf, 2147483647.5, 2147483647.9, 2147483648.0, -2147483648.5,
                           -2147483648.9, -2147483649.0, 1e300, -1e300, 0.99, -0.99, 0.5, -0.5, -0.0,
                           4294967296.0, 65544.0, 40000.0, 32768.0, -32769.0, 65535.0, 65535.9, 65536.0};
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
void imageLike(Rng &rng, double *b) {
  const double base = rng.real(-128, 127), dr = rng.real(-20, 20), dc = rng.real(-20, 20), noise = rng.real(0, 30);
  for (int k = 0; k < 64; ++k) {
    const double v = std::round(base + dr * (k % 8) + dc * (k / 8) + rng.real(-noise, noise));
    b[k] = std::fmin(127, std::fmax(-128, v));
  }
}

// Coefficients as a codec leaves them: mostly zero, with blocks that have only a DC term,
// only a first row, only a first column, or a few terms that fade with frequency.
void codecLike(Rng &rng, double *b) {
  for (int k = 0; k < 64; ++k) b[k] = 0;
  b[0] = rng.integer(-128, 128);
  switch (rng.pick(5)) {
    case 0: break;                                                          // DC only
    case 1: for (int c = 1; c < 8; ++c) if (rng.chance(0.5)) b[8 * c] = rng.integer(-20, 20); break;  // row 0
    case 2: for (int r = 1; r < 8; ++r) if (rng.chance(0.5)) b[r] = rng.integer(-20, 20); break;      // column 0
    default:
      for (int k = 1; k < 64; ++k) {
        const int frequency = k % 8 + k / 8;
        if (rng.chance(0.6 / (1 + frequency))) b[k] = rng.integer(-40.0 / (1 + frequency), 40.0 / (1 + frequency));
      }
  }
}

void typicalTable(Rng &rng, double *t) {
  for (int k = 0; k < 64; ++k) t[k] = rng.integer(1, 16 + 12 * (k % 8 + k / 8));
}

// Tables with the entries whose rules are easy to get wrong, among ordinary ones.
void oddTable(Rng &rng, double *t) {
  const double odd[] = {0, 1, 262144, 65537, -1, -16, -262144, kNaN, 1.5, -0.5, kInf, 4294967296.0};
  for (int k = 0; k < 64; ++k) t[k] = rng.chance(0.4) ? rng.of(odd) : rng.integer(1, 64);
}

// Every kind of value at once, most of them zero: specials, powers of two up to 2^32,
// fractions and whole numbers; now and then whole runs are zero, or all but the DC term,
// so that both shortcuts are taken and missed within one block.
void valueMix(Rng &rng, double *b) {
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
void mixTable(Rng &rng, double *t) {
  switch (rng.pick(3)) {
    case 0: for (int k = 0; k < 64; ++k) t[k] = 1; break;
    case 1: for (int k = 0; k < 64; ++k) t[k] = 1 + k % 16; break;
    default: valueMix(rng, t);
  }
}

struct Distribution {
  const char *name;
  BlockMaker block;
  BlockMaker table;  // inverse only
};

void PrintTo(const Distribution &d, std::ostream *os) { *os << d.name; }

const Distribution kForward[] = {
    {"samples_8bit", eachValue([](Rng &r) { return r.integer(0, 255); }), nullptr},
    {"level_shifted", [](Rng &r, double *b) { r.chance(0.5) ? imageLike(r, b) : eachValue([](Rng &q) { return q.integer(-128, 127); })(r, b); }, nullptr},
    {"within_2_20", eachValue([](Rng &r) { return r.integer(-1048576, 1048576); }), nullptr},
    {"full_32bit", eachValue([](Rng &r) { return r.integer(-2147483648.0, 2147483647.0); }), nullptr},
    {"fractional_and_special", eachValue([](Rng &r) { return r.chance(0.08) ? special(r) : r.real(-3000, 3000); }), nullptr},
    {"value_mix", valueMix, nullptr},
};

const Distribution kInverse[] = {
    {"codec_sparse", codecLike, typicalTable},
    {"dense_in_range", eachValue([](Rng &r) { return r.integer(-1024, 1024); }), [](Rng &r, double *t) { for (int k = 0; k < 64; ++k) t[k] = r.integer(1, 16); }},
    {"beyond_16bit", eachValue([](Rng &r) { return r.chance(0.5) ? r.integer(-2147483648.0, 2147483647.0) : r.integer(-262144, 262144); }), typicalTable},
    {"fractional_and_special", [](Rng &r, double *b) { codecLike(r, b); for (int k = 0; k < 64; ++k) if (r.chance(0.1)) b[k] = r.chance(0.5) ? special(r) : r.real(-70000, 70000); }, typicalTable},
    {"odd_tables", [](Rng &r, double *b) { r.chance(0.5) ? codecLike(r, b) : eachValue([](Rng &q) { return q.integer(-300, 300); })(r, b); }, oddTable},
    {"value_mix", valueMix, mixTable},
};

std::vector<double> makeBlocks(Rng &rng, const BlockMaker &maker, std::size_t count) {
  std::vector<double> v(64 * count);
  for (std::size_t b = 0; b < count; ++b) maker(rng, &v[64 * b]);
  return v;
}

Values blockAt(const std::vector<double> &v, std::size_t b) {
  Values block;
  std::memcpy(block.data(), &v[64 * b], sizeof(Values));
  return block;
}

// Compares bit for bit and, at the first difference, prints the case; false then.
bool sameBits(const std::vector<double> &got, const std::vector<double> &expected, const std::string &route,
              const std::vector<double> &input, const double *table) {
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (std::memcmp(&got[i], &expected[i], sizeof(double)) == 0) continue;
    const std::size_t b = i / 64;
    ADD_FAILURE() << route << ": block " << b << ", first difference at index " << i % 64 << ": " << got[i]
                  << ", the model gives " << expected[i] << "\ninput block:\n"
                  << show(blockAt(input, b))
                  << (table ? "table:\n" + show(blockAt(std::vector<double>(table, table + 64), 0)) : std::string());
    return false;
  }
  return true;
}

class ForwardReference : public ::testing::TestWithParam<Distribution> {};
class InverseReference : public ::testing::TestWithParam<Distribution> {};

TEST_P(ForwardReference, EveryRouteGivesTheModelsBits) {
  const Distribution &d = GetParam();
  Rng rng(std::hash<std::string>{}(d.name) & 0xffffffffu);
  const std::vector<ForwardRoute> routes = forwardRoutes();
  std::vector<bool> failed(routes.size());
  for (std::size_t done = 0; done < kBlocks; done += kChunk) {
    const std::vector<double> in = makeBlocks(rng, d.block, kChunk);
    std::vector<double> expected(in.size()), got(in.size());
    for (std::size_t b = 0; b < kChunk; ++b) reference::fdct(&expected[64 * b], &in[64 * b]);
    for (std::size_t r = 0; r < routes.size(); ++r) {
      if (failed[r]) continue;
      // The route sees the blocks in its own order; its results are compared as Blocks.
      const Order order = routes[r].order;
      const std::vector<double> routeIn = inOrder(order, in);
      routes[r].call(got.data(), routeIn.data(), kChunk);
      failed[r] = !sameBits(inOrder(order, got), expected, routes[r].name + ", out of place", in, nullptr);
      got = routeIn;
      routes[r].call(got.data(), got.data(), kChunk);
      failed[r] = failed[r] || !sameBits(inOrder(order, got), expected, routes[r].name + ", in place", in, nullptr);
    }
  }
}

TEST_P(InverseReference, EveryRouteGivesTheModelsBits) {
  const Distribution &d = GetParam();
  Rng rng(std::hash<std::string>{}(d.name) & 0xffffffffu);
  const std::vector<InverseRoute> routes = inverseRoutes();
  std::vector<bool> failed(routes.size());
  for (std::size_t done = 0; done < kBlocks; done += kChunk) {
    const std::vector<double> coef = makeBlocks(rng, d.block, kChunk);
    std::vector<double> table(64);
    d.table(rng, table.data());
    std::vector<double> expected(coef.size()), got(coef.size());
    for (std::size_t b = 0; b < kChunk; ++b) reference::idct(&expected[64 * b], &coef[64 * b], table.data());
    for (std::size_t r = 0; r < routes.size(); ++r) {
      if (failed[r]) continue;
      // The route sees the blocks and the table in its own order; its results are
      // compared as Blocks.
      const Order order = routes[r].order;
      const std::vector<double> routeCoef = inOrder(order, coef), routeTable = inOrder(order, table);
      routes[r].call(got.data(), routeCoef.data(), routeTable.data(), kChunk);
      failed[r] = !sameBits(inOrder(order, got), expected, routes[r].name + ", out of place", coef, table.data());
      got = routeCoef;
      routes[r].call(got.data(), got.data(), routeTable.data(), kChunk);
      failed[r] =
          failed[r] || !sameBits(inOrder(order, got), expected, routes[r].name + ", in place", coef, table.data());
      // The output written over the table, one block at a time.
      for (std::size_t b = 0; b < kChunk && !failed[r]; b += 8) {
        std::vector<double> over = routeTable;
        routes[r].call(over.data(), &routeCoef[64 * b], over.data(), 1);
        over = inOrder(order, over);
        const std::vector<double> one(expected.begin() + 64 * static_cast<std::ptrdiff_t>(b),
                                      expected.begin() + 64 * static_cast<std::ptrdiff_t>(b + 1));
        const std::vector<double> input(coef.begin() + 64 * static_cast<std::ptrdiff_t>(b),
                                        coef.begin() + 64 * static_cast<std::ptrdiff_t>(b + 1));
        failed[r] = !sameBits(over, one, routes[r].name + ", output over the table", input, table.data());
      }
    }
  }
}

std::string nameOf(const ::testing::TestParamInfo<Distribution> &info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Distributions, ForwardReference, ::testing::ValuesIn(kForward), nameOf);
INSTANTIATE_TEST_SUITE_P(Distributions, InverseReference, ::testing::ValuesIn(kInverse), nameOf);

// No blocks: nothing is read or written.
TEST(EveryRoute, NoBlocksWriteNothing) {
  const Values table = filled(1);
  for (const ForwardRoute &route : forwardRoutes()) {
    double untouched = 7;
    route.call(&untouched, nullptr, 0);
    EXPECT_EQ(untouched, 7) << route.name;
  }
  for (const InverseRoute &route : inverseRoutes()) {
    double untouched = 7;
    route.call(&untouched, nullptr, table.data(), 0);
    EXPECT_EQ(untouched, 7) << route.name;
  }
}

// The model itself, on the worked examples of both transforms.
TEST(ReferenceModel, GivesTheWorkedExamples) {
  for (const ForwardExample &e : forwardExamples()) {
    Values out;
    reference::fdct(out.data(), e.in.data());
    EXPECT_EQ(out, e.expected) << e.description << "\ngot:\n" << show(out) << "expected:\n" << show(e.expected);
  }
  for (const InverseExample &e : inverseExamples()) {
    Values out;
    reference::idct(out.data(), e.coef.data(), e.table.data());
    EXPECT_EQ(out, e.expected) << e.description << "\ngot:\n" << show(out) << "expected:\n" << show(e.expected);
  }
}

}  // namespace
}  // namespace blockdct::testing
