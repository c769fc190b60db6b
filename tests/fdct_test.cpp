// The forward transform on its worked examples.
#include <gtest/gtest.h>

#include "block_test_util.h"

namespace blockdct::testing {
namespace {

struct ForwardCase {
  const char *name;
  Values in;
  Values expected;
};

// Row r, column c of the transform of a single 100 at row 0, column 0.
constexpr double kImpulse100[8][8] = {
    {100, 139, 131, 118, 100, 79, 54, 28}, {139, 192, 181, 163, 139, 109, 75, 38},
    {131, 181, 171, 154, 131, 103, 71, 36}, {118, 163, 154, 138, 118, 92, 64, 32},
    {100, 139, 131, 118, 100, 79, 54, 28}, {79, 109, 103, 92, 79, 62, 42, 22},
    {54, 75, 71, 63, 54, 42, 29, 15},       {28, 38, 36, 32, 28, 22, 15, 8},
};

TEST(Fdct, WorkedExamples) {
  const ForwardCase cases[] = {
      {"128 everywhere", filled(128), sparse({{0, 8192}})},
      {"-128 everywhere", filled(-128), sparse({{0, -8192}})},
      {"0.99 everywhere truncates to zero", filled(0.99), filled(0)},
      {"-0.99 everywhere truncates to zero", filled(-0.99), filled(0)},
      {"2.5 everywhere", filled(2.5), sparse({{0, 128}})},
      {"row index", blockOf([](int k) { return k % 8; }),
       sparse({{0, 224}, {1, -146}, {3, -16}, {5, -4}, {7, -2}})},
      {"column index", blockOf([](int k) { return k / 8; }),
       sparse({{0, 224}, {8, -146}, {24, -15}, {40, -5}, {56, -1}})},
      {"ramp k", blockOf([](int k) { return k; }),
       sparse({{0, 2016}, {1, -146}, {3, -16}, {5, -4}, {7, -2},
               {8, -1166}, {24, -122}, {40, -36}, {56, -9}})},
      {"single 100 at index 0", sparse({{0, 100}}),
       blockOf([](int k) { return kImpulse100[k % 8][k / 8]; })},
  };
  for (const auto &c : cases) {
    const Values out = fdct(c.in);
    EXPECT_EQ(out, c.expected) << c.name << "\ngot:\n" << show(out) << "expected:\n" << show(c.expected);
  }
}

TEST(Fdct, ConstantBlocksGiveSixtyFourTimesTheValue) {
  for (double v : {-8388608.0, -1000.7, 1.0, 255.0, 8388607.9}) {
    const double whole = static_cast<double>(static_cast<long>(v));
    EXPECT_EQ(fdct(filled(v)), sparse({{0, 64 * whole}})) << "constant " << v;
  }
}

TEST(Fdct, OutputMayBeTheInput) {
  Values b = blockOf([](int k) { return (k * 37) % 255 - 100.5; });
  const Values expected = fdct(b);
  fdctBlock(b.data(), b.data());
  EXPECT_EQ(b, expected);
}

}  // namespace
}  // namespace blockdct::testing
