// Every entry point and kernel path of both transforms (routes.h), in both block orders,
// against the reference model, bit for bit, on many blocks from distributions that reach every rule: plain
// samples, wide and wrapping values, fractions and non-finite values, codec-like sparse
// coefficients that take and miss each shortcut, coefficients beyond 16 bits, and odd
// tables; out of place, in place and over the table. The model itself on the worked
// examples.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "block_test_util.h"
#include "distributions.h"
#include "kernel_params.h"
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

// The routes are taken a set at a time: the public entry points (null), then each kernel's
// own, each kernel in an instance of its own that is skipped, with the reason, where the
// kernel cannot run.
std::vector<const kernels::Kernel *> routeSets() {
  std::vector<const kernels::Kernel *> sets = {nullptr};
  sets.insert(sets.end(), std::begin(kernels::kKernels), std::end(kernels::kKernels));
  return sets;
}

std::string routeSetName(const kernels::Kernel *kernel) { return kernel == nullptr ? "entry_points" : kernel->name; }

void skipUnlessRuns(const kernels::Kernel *kernel) {
  if (kernel != nullptr) BLOCKDCT_SKIP_UNLESS_RUNS(*kernel);
}

using DistributionAndRoutes = std::tuple<Distribution, const kernels::Kernel *>;

class ForwardReference : public ::testing::TestWithParam<DistributionAndRoutes> {
 protected:
  void SetUp() override { skipUnlessRuns(std::get<1>(GetParam())); }
};
class InverseReference : public ::testing::TestWithParam<DistributionAndRoutes> {
 protected:
  void SetUp() override { skipUnlessRuns(std::get<1>(GetParam())); }
};

TEST_P(ForwardReference, EveryRouteGivesTheModelsBits) {
  const Distribution &d = std::get<0>(GetParam());
  Rng rng(std::hash<std::string>{}(d.name) & 0xffffffffu);
  const std::vector<ForwardRoute> routes = forwardRoutes(std::get<1>(GetParam()));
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
  const Distribution &d = std::get<0>(GetParam());
  Rng rng(std::hash<std::string>{}(d.name) & 0xffffffffu);
  const std::vector<InverseRoute> routes = inverseRoutes(std::get<1>(GetParam()));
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

// Named <distribution>_<route set>, e.g. codec_sparse_avx512.
std::string nameOf(const ::testing::TestParamInfo<DistributionAndRoutes> &info) {
  return std::string(std::get<0>(info.param).name) + "_" + routeSetName(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Distributions, ForwardReference,
                         ::testing::Combine(::testing::ValuesIn(kForward), ::testing::ValuesIn(routeSets())), nameOf);
INSTANTIATE_TEST_SUITE_P(Distributions, InverseReference,
                         ::testing::Combine(::testing::ValuesIn(kInverse), ::testing::ValuesIn(routeSets())), nameOf);

// The tests of every route, a route set in each instance.
class EveryRoute : public ::testing::TestWithParam<const kernels::Kernel *> {
 protected:
  void SetUp() override { skipUnlessRuns(GetParam()); }
  std::vector<ForwardRoute> forwardRoutes() const { return testing::forwardRoutes(GetParam()); }
  std::vector<InverseRoute> inverseRoutes() const { return testing::inverseRoutes(GetParam()); }
};

std::string routeSetNameOf(const ::testing::TestParamInfo<const kernels::Kernel *> &param) {
  return routeSetName(param.param);
}

INSTANTIATE_TEST_SUITE_P(Routes, EveryRoute, ::testing::ValuesIn(routeSets()), routeSetNameOf);

// A route's output placed `shift` doubles (0..7) past a 64-byte boundary, between
// canaries that no route may write: the kernels store by whole cache lines where they can,
// and by parts of lines at the ends.
class Framed {
 public:
  Framed(std::size_t values, std::size_t shift) : values_(values), store_(values + 32, kCanary) {
    const auto address = reinterpret_cast<std::uintptr_t>(store_.data());
    start_ = (64 - address % 64) % 64 / sizeof(double) + 8 + shift;
  }
  double *data() { return store_.data() + start_; }
  std::vector<double> values() const {
    const auto first = store_.begin() + static_cast<std::ptrdiff_t>(start_);
    return std::vector<double>(first, first + static_cast<std::ptrdiff_t>(values_));
  }
  // The index of the first canary written, relative to the output's start, or none.
  std::string canariesWritten() const {
    for (std::size_t i = 0; i < store_.size(); ++i) {
      if (i >= start_ && i < start_ + values_) continue;
      if (std::memcmp(&store_[i], &kCanary, sizeof(double)) != 0)
        return "a value written at " + std::to_string(static_cast<long long>(i) - static_cast<long long>(start_));
    }
    return "";
  }

 private:
  static constexpr double kCanary = -12345.5;
  std::size_t values_, start_ = 0;
  std::vector<double> store_;
};

// Every count of blocks from 1 to 17, its output at every 8-byte offset within a cache
// line: every route gives the model's bits and writes nothing outside its blocks.
TEST_P(EveryRoute, AnyCountAtAnyOffsetWritesItsBlocksAlone) {
  constexpr std::size_t kMost = 17;
  Rng rng(29);
  const std::vector<double> in = makeBlocks(rng, kForward[0].block, kMost);
  const std::vector<double> coef = makeBlocks(rng, kInverse[0].block, kMost);
  std::vector<double> table(64), forward(in.size()), inverse(coef.size());
  kInverse[0].table(rng, table.data());
  for (std::size_t b = 0; b < kMost; ++b) {
    reference::fdct(&forward[64 * b], &in[64 * b]);
    reference::idct(&inverse[64 * b], &coef[64 * b], table.data());
  }
  for (std::size_t count = 1; count <= kMost; ++count)
    for (std::size_t shift = 0; shift < 8; ++shift) {
      const std::string where = ", " + std::to_string(count) + " blocks at offset " + std::to_string(shift);
      const auto values = static_cast<std::ptrdiff_t>(64 * count);
      const std::vector<double> expectForward(forward.begin(), forward.begin() + values);
      const std::vector<double> expectInverse(inverse.begin(), inverse.begin() + values);
      for (const ForwardRoute &route : forwardRoutes()) {
        Framed out(64 * count, shift);
        route.call(out.data(), inOrder(route.order, in).data(), count);
        sameBits(inOrder(route.order, out.values()), expectForward, route.name + where, in, nullptr);
        EXPECT_EQ(out.canariesWritten(), "") << route.name << where;
      }
      for (const InverseRoute &route : inverseRoutes()) {
        Framed out(64 * count, shift);
        route.call(out.data(), inOrder(route.order, coef).data(), inOrder(route.order, table).data(), count);
        sameBits(inOrder(route.order, out.values()), expectInverse, route.name + where, coef, table.data());
        EXPECT_EQ(out.canariesWritten(), "") << route.name << where;
      }
    }
}

// Batches as large as every kernel writes past the caches, an odd count, out of place at offsets within a cache line
// and in place: every route still gives the model's bits, and writes nothing outside its blocks.
TEST_P(EveryRoute, LargeBatchesGiveTheModelsBits) {
  constexpr std::size_t kLarge = std::max(kernels::kAvx2StreamingBlocks, kernels::kAvx512StreamingBlocks) + 3;
  const std::size_t shifts[] = {0, 1, 7};
  Rng rng(17);
  const std::vector<double> in = makeBlocks(rng, kForward[0].block, kLarge);
  const std::vector<double> coef = makeBlocks(rng, kInverse[0].block, kLarge);
  std::vector<double> table(64), forward(in.size()), inverse(coef.size());
  kInverse[0].table(rng, table.data());
  for (std::size_t b = 0; b < kLarge; ++b) {
    reference::fdct(&forward[64 * b], &in[64 * b]);
    reference::idct(&inverse[64 * b], &coef[64 * b], table.data());
  }
  for (const ForwardRoute &route : forwardRoutes()) {
    if (route.name == "fdctBlock") continue;  // one block per call
    const std::vector<double> routeIn = inOrder(route.order, in);
    for (std::size_t shift : shifts) {
      Framed out(in.size(), shift);
      route.call(out.data(), routeIn.data(), kLarge);
      const std::string where = ", out of place at offset " + std::to_string(shift);
      if (!sameBits(inOrder(route.order, out.values()), forward, route.name + where, in, nullptr)) break;
      EXPECT_EQ(out.canariesWritten(), "") << route.name << where;
    }
    std::vector<double> inPlace = routeIn;
    route.call(inPlace.data(), inPlace.data(), kLarge);
    sameBits(inOrder(route.order, inPlace), forward, route.name + ", in place", in, nullptr);
  }
  for (const InverseRoute &route : inverseRoutes()) {
    if (route.name == "idctBlock") continue;
    const std::vector<double> routeCoef = inOrder(route.order, coef), routeTable = inOrder(route.order, table);
    for (std::size_t shift : shifts) {
      Framed out(coef.size(), shift);
      route.call(out.data(), routeCoef.data(), routeTable.data(), kLarge);
      const std::string where = ", out of place at offset " + std::to_string(shift);
      if (!sameBits(inOrder(route.order, out.values()), inverse, route.name + where, coef, table.data())) break;
      EXPECT_EQ(out.canariesWritten(), "") << route.name << where;
    }
    std::vector<double> inPlace = routeCoef;
    route.call(inPlace.data(), inPlace.data(), routeTable.data(), kLarge);
    sameBits(inOrder(route.order, inPlace), inverse, route.name + ", in place", coef, table.data());
  }
}

// No blocks: nothing is read or written.
TEST_P(EveryRoute, NoBlocksWriteNothing) {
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
