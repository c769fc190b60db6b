// Quantisation by a table of whole numbers (quantise.h) against the host's rule in double,
// int16(round(y ./ (8 * q))) with halves away from zero: exhaustively, for every table
// entry 1..65535 and every whole y with |y| <= 2^14, through every kernel this processor
// runs. The forward transform of 8-bit samples gives |y| <= 8192 (64 samples of at most 128
// in size, under basis functions of at most 1 in size, at 8 times the orthonormal scale),
// plus a few units of rounding. Instrumented and emulated builds check every 61st entry
// and the ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "dispatch.h"
#include "kernel_params.h"
#include "quantise.h"
#include "rules.h"

#ifndef BLOCKDCT_QUANTISE_ENTRY_STEP
#define BLOCKDCT_QUANTISE_ENTRY_STEP 1
#endif

namespace blockdct::testing {
namespace {

constexpr std::int32_t kLargest = 1 << 14;

std::int16_t doubleRule(std::int32_t y, std::int32_t q) {
  const double x = std::round(static_cast<double>(y) / (8.0 * q));
  return static_cast<std::int16_t>(std::max(-32768.0, std::min(32767.0, x)));
}

bool checked(std::int32_t q) { return q % BLOCKDCT_QUANTISE_ENTRY_STEP == 0 || q <= 64 || q >= 65535 - 64; }

// Each kernel's instance; one that cannot run here is skipped, with the reason.
class QuantiseKernel : public ::testing::TestWithParam<const kernels::Kernel *> {
 protected:
  void SetUp() override { BLOCKDCT_SKIP_UNLESS_RUNS(*GetParam()); }
};

BLOCKDCT_INSTANTIATE_FOR_EVERY_KERNEL(QuantiseKernel);

TEST_P(QuantiseKernel, TheKernelGivesTheDoubleRuleForEveryEntryAndValue) {
  const kernels::Kernel *kernel = GetParam();
  // Every y from -2^14 to 2^14, padded with zeros to whole blocks.
  const std::size_t values = 2 * kLargest + 1, blocks = (values + kBlockValues - 1) / kBlockValues;
  std::vector<std::int32_t> y(blocks * kBlockValues, 0);
  for (std::size_t i = 0; i < values; ++i) y[i] = static_cast<std::int32_t>(i) - kLargest;
  std::vector<std::int16_t> expected(y.size()), got(y.size());
  for (std::int32_t q = 1; q <= 65535; ++q) {
    if (!checked(q)) continue;
    const std::vector<double> entries(kBlockValues, q);
    const QuantTable table = quantTable(entries.data());
    for (std::size_t i = 0; i < y.size(); ++i) expected[i] = doubleRule(y[i], q);
    kernel->quantiseBlocks(got.data(), y.data(), blocks, table);
    const auto wrong = std::mismatch(got.begin(), got.end(), expected.begin());
    if (wrong.first != got.end()) {
      const std::size_t i = static_cast<std::size_t>(wrong.first - got.begin());
      FAIL() << kernel->name << ": y = " << y[i] << ", q = " << q << " gives " << *wrong.first << ", the double rule "
             << *wrong.second;
    }
  }
}

// Beyond the forward transform's values, up to the rule's bound |y| < 2^20: for every entry,
// each side of the two highest halves, (2k + 1) 4q, where the quotient is nearest a whole
// number and a reciprocal a little too small or too large would first show.
TEST_P(QuantiseKernel, TheKernelRoundsTheHighestHalvesBelowTwoToTheTwentieth) {
  const kernels::Kernel *kernel = GetParam();
  constexpr std::int32_t kBound = 1 << 20;
  std::vector<std::int32_t> y(kBlockValues, 0);
  std::vector<std::int16_t> got(kBlockValues);
  for (std::int32_t q = 1; q <= 65535; ++q) {
    if (!checked(q)) continue;
    const std::int32_t d = 8 * q, top = (kBound - 1 - 4 * q) / d;  // (2 top + 1) 4q < 2^20
    std::size_t i = 0;
    for (std::int32_t k = top - 1; k <= top; ++k)
      for (std::int32_t side : {-1, 0})
        for (std::int32_t sign : {1, -1}) y[i++] = sign * ((2 * k + 1) * 4 * q + side);
    const std::vector<double> entries(kBlockValues, q);
    const QuantTable table = quantTable(entries.data());
    kernel->quantiseBlocks(got.data(), y.data(), 1, table);
    for (std::size_t j = 0; j < i; ++j)
      if (got[j] != doubleRule(y[j], q))
        FAIL() << kernel->name << ": y = " << y[j] << ", q = " << q << " gives " << got[j] << ", the double rule "
               << doubleRule(y[j], q);
  }
}

// Each position takes its own entry, and the results reach both ends of int16.
TEST_P(QuantiseKernel, EachPositionTakesItsEntry) {
  const kernels::Kernel *kernel = GetParam();
  struct Case {
    std::int32_t y, q;
    std::int16_t expected;
  };
  const Case cases[] = {
      {12, 1, 2},           {-12, 1, -2},       {4, 1, 1},
      {-4, 1, -1},          {3, 1, 0},          {-3, 1, 0},
      {0, 65535, 0},        {262140, 65535, 1}, {262139, 65535, 0},
      {-262140, 65535, -1}, {262143, 1, 32767}, {-262143, 1, -32768},
      {-262139, 1, -32767}, {8192, 2, 512},     {-8192, 3, -341},
      {20, 5, 1},           {-20, 5, -1},       {19, 5, 0},
  };
  std::vector<std::int32_t> y(kBlockValues, 0);
  std::vector<double> entries(kBlockValues, 1);
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    y[k] = cases[k].y;
    entries[k] = cases[k].q;
  }
  const QuantTable table = quantTable(entries.data());
  std::vector<std::int16_t> got(kBlockValues, -7);
  kernel->quantiseBlocks(got.data(), y.data(), 1, table);
  for (std::size_t k = 0; k < std::size(cases); ++k)
    EXPECT_EQ(got[k], cases[k].expected) << kernel->name << ": y = " << cases[k].y << ", q = " << cases[k].q
                                         << " (double rule " << doubleRule(cases[k].y, cases[k].q) << ")";
}

// Only whole numbers 1..65535 take the integer rule; any other table keeps the double one.
TEST(Quantise, OnlyTablesOfWholeNumbersOneTo65535TakeTheIntegerRule) {
  struct Case {
    double entry;
    bool whole;
  };
  const Case cases[] = {{1, true},    {65535, true},  {16, true},   {0, false},        {-1, false},    {65536, false},
                        {1.5, false}, {0.999, false}, {NAN, false}, {INFINITY, false}, {1e300, false}, {-0.0, false}};
  for (const Case &c : cases) {
    std::vector<double> entries(kBlockValues, 3);
    entries[37] = c.entry;
    EXPECT_EQ(rules::firstBadEntry(entries.data(), kBlockValues) == kBlockValues, c.whole) << "entry " << c.entry;
  }
}

}  // namespace
}  // namespace blockdct::testing
