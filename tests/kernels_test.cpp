// Every kernel path and every batch entry point against the single-block transforms,
// on every kind of input value.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "block_test_util.h"
#include "dispatch.h"

namespace blockdct::testing {
namespace {

using kernels::Path;

// Values that exercise every rule: NaN, infinities, the edges of the 32-bit range, huge,
// fractional and wrapping values, and many zeros so that both shortcuts are taken.
class ValueMix {
 public:
  // Each test passes a fixed seed, so with the same standard library a failure comes back with the
  // same values.
  explicit ValueMix(unsigned seed) : rng_(seed) {}

  double next() {
    // The values around 2^31 lie on both sides of the edge once truncated: 2147483647.9 becomes
    // the largest 32-bit integer and -2147483648.9 the smallest, while 2147483648.0 and
    // -2147483649.0 fall outside.
    const double specials[] = {std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(),
                               2147483647.9, 2147483648.0, -2147483648.9, -2147483649.0,
                               1e300, -1e300, 0.5, -0.5, 65535.0, 65536.0, 32768.0, -32769.0};
    // Cases 0 to 3 take one draw in eight each; the remaining four give zero, so about half of the
    // values are zero before block() clears more.
    switch (pick(8)) {
      case 0: return specials[pick(std::size(specials))];
      case 1: return std::ldexp(uniform(), static_cast<int>(pick(32)));  // up to 2^32
      case 2: return uniform() * 300;
      case 3: return std::trunc(uniform() * 2048);
      default: return 0;
    }
  }

  // A block of the mix, with whole runs zero now and then.
  Values block() {
    Values b = blockOf([&](int) { return next(); });
    // In half of the blocks, three in four of the entries outside indices 0, 8, 16 and so on are
    // cleared, which often leaves a run of eight with only its first value.
    if (pick(2) == 0)
      for (int k = 0; k < 64; ++k)
        if (k % 8 != 0 && pick(4) != 0) b[static_cast<std::size_t>(k)] = 0;
    // One block in four keeps nothing but its first value.
    if (pick(4) == 0)
      for (std::size_t k = 1; k < 64; ++k) b[k] = 0;
    return b;
  }

 private:
  // The distribution includes both ends, hence n - 1; n must be at least 1.
  std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }
  double uniform() { return std::uniform_real_distribution<double>(-1, 1)(rng_); }
  std::mt19937 rng_;
};

// Bitwise equality, so that a difference in the sign of zero would show.
void expectSameBits(const std::vector<double> &got, const std::vector<double> &expected, const char *what) {
  // The sizes must agree before the loop indexes both vectors. An ASSERT leaves only this
  // function, so the first difference is reported once and the calling test goes on.
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i)
    ASSERT_EQ(std::memcmp(&got[i], &expected[i], sizeof(double)), 0)
        << what << ": block " << i / 64 << ", index " << i % 64 << ": " << got[i] << " vs " << expected[i];
}

std::vector<double> stackOf(ValueMix &mix, std::size_t count) {
  std::vector<double> v;
  for (std::size_t b = 0; b < count; ++b) {
    const Values block = mix.block();
    v.insert(v.end(), block.begin(), block.end());
  }
  return v;
}

class KernelTest : public ::testing::TestWithParam<Path> {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, so a path that is not available is never
    // called.
    if (!kernels::available(GetParam())) GTEST_SKIP() << kernels::name(GetParam()) << " is not available here";
  }
};

constexpr std::size_t kCount = 2000;

TEST_P(KernelTest, ForwardBatchEqualsBlockByBlock) {
  ValueMix mix(1);
  const std::vector<double> in = stackOf(mix, kCount);
  std::vector<double> expected(in.size()), got(in.size());
  for (std::size_t b = 0; b < kCount; ++b) fdctBlock(&expected[64 * b], &in[64 * b]);
  kernels::fdctBlocks(GetParam(), got.data(), in.data(), kCount);
  expectSameBits(got, expected, "out of place");
  // The output buffer now holds the input and is passed as both, so a kernel that writes a value
  // before it has finished reading that block would fail.
  got = in;
  kernels::fdctBlocks(GetParam(), got.data(), got.data(), kCount);
  expectSameBits(got, expected, "in place");
}

TEST_P(KernelTest, InverseBatchEqualsBlockByBlock) {
  ValueMix mix(2);
  // A batch shares one table, so the 2000 blocks are split into 40 batches of 50 to try many
  // tables.
  for (int t = 0; t < 40; ++t) {
    const std::vector<double> coef = stackOf(mix, kCount / 40);
    // Tables of ones, of small steps, and of the full mix of values.
    Values table = t % 3 == 0 ? filled(1) : t % 3 == 1 ? blockOf([&](int k) { return 1 + k % 16; }) : mix.block();
    std::vector<double> expected(coef.size()), got(coef.size());
    for (std::size_t b = 0; b < coef.size() / 64; ++b) idctBlock(&expected[64 * b], &coef[64 * b], table.data());
    kernels::idctBlocks(GetParam(), got.data(), coef.data(), table.data(), coef.size() / 64);
    expectSameBits(got, expected, "out of place");
    got = coef;
    kernels::idctBlocks(GetParam(), got.data(), got.data(), table.data(), coef.size() / 64);
    expectSameBits(got, expected, "in place");
  }
}

TEST_P(KernelTest, OneBlockMayWriteOverItsTable) {
  ValueMix mix(3);
  const Values coef = mix.block();
  Values table = blockOf([](int k) { return 1 + k % 5; });
  // Computed before the kernel call, which replaces the table with its output.
  const Values expected = idct(coef, table);
  kernels::idctBlocks(GetParam(), table.data(), coef.data(), table.data(), 1);
  EXPECT_EQ(table, expected);
}

// With a count of zero the null input must not be read, nor the output written, which has room for
// one double only.
TEST_P(KernelTest, NoBlocksWriteNothing) {
  double untouched = 7;
  kernels::fdctBlocks(GetParam(), &untouched, nullptr, 0);
  kernels::idctBlocks(GetParam(), &untouched, nullptr, filled(1).data(), 0);
  EXPECT_EQ(untouched, 7);
}

// The path's name becomes part of the test name, so it must be unique and, by GoogleTest's rules,
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Paths, KernelTest, ::testing::ValuesIn(kernels::kAllPaths),
                         [](const auto &p) { return std::string(kernels::name(p.param)); });

TEST(Dispatch, PublicBatchEntryPointsTakeTheBestPath) {
  ValueMix mix(4);
  const std::vector<double> in = stackOf(mix, 100);
  const Values table = mix.block();
  std::vector<double> viaBest(in.size()), viaPublic(in.size());
  kernels::fdctBlocks(kernels::best(), viaBest.data(), in.data(), 100);
  fdctBlocks(viaPublic.data(), in.data(), 100);
  expectSameBits(viaPublic, viaBest, "fdctBlocks");
  // The forward input serves again as coefficients, and the inverse results replace the forward
  // ones in both buffers, which are compared before that.
  kernels::idctBlocks(kernels::best(), viaBest.data(), in.data(), table.data(), 100);
  idctBlocks(viaPublic.data(), in.data(), table.data(), 100);
  expectSameBits(viaPublic, viaBest, "idctBlocks");
}

}  // namespace
}  // namespace blockdct::testing
