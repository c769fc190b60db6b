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
#include "distributions.h"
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

// Batches as large as the kernels write past the caches (kernels_avx2.cpp streams from
// 131,072 blocks on), out of place and in place, aligned and not: every route still gives
// the model's bits.
TEST(EveryRoute, LargeBatchesGiveTheModelsBits) {
  constexpr std::size_t kLarge = 131072 + 3;
  Rng rng(17);
  const std::vector<double> in = makeBlocks(rng, kForward[0].block, kLarge);
  std::vector<double> expected(in.size());
  for (std::size_t b = 0; b < kLarge; ++b) reference::fdct(&expected[64 * b], &in[64 * b]);
  // One double more, so that the output may start 8 bytes into the array.
  std::vector<double> got(in.size() + 1);
  for (const ForwardRoute &route : forwardRoutes()) {
    if (route.name == "fdctBlock") continue;  // one block per call
    const std::vector<double> routeIn = inOrder(route.order, in);
    for (std::size_t shift : {std::size_t{0}, std::size_t{1}}) {
      route.call(got.data() + shift, routeIn.data(), kLarge);
      const std::vector<double> result(got.begin() + static_cast<std::ptrdiff_t>(shift),
                                       got.begin() + static_cast<std::ptrdiff_t>(shift + in.size()));
      if (!sameBits(inOrder(route.order, result), expected, route.name + ", out of place", in, nullptr)) break;
    }
    std::vector<double> inPlace = routeIn;
    route.call(inPlace.data(), inPlace.data(), kLarge);
    sameBits(inOrder(route.order, inPlace), expected, route.name + ", in place", in, nullptr);
  }
}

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
