// Both transforms against a double-precision DCT: the forward result within rounding of
// 8 times the orthonormal DCT-II, the inverse within the IEEE 1180 accuracy bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>

#include "block_test_util.h"
#include "fixed_point.h"

namespace blockdct::testing {
namespace {

// basis[f][x]: the orthonormal 8-point DCT-II basis, frequency f at position x.
struct Basis {
  double at[8][8];
  Basis() {
    const double pi = std::acos(-1.0);
    for (int f = 0; f < 8; ++f)
      for (int x = 0; x < 8; ++x) at[f][x] = std::sqrt((f == 0 ? 1.0 : 2.0) / 8) * std::cos((2 * x + 1) * f * pi / 16);
  }
};
const Basis kBasis;

// The orthonormal 2-D DCT-II of a block (row r, column c at storage index r + 8c), or
// with `inverse` its inverse: the same sums with the basis read the other way round.
Values referenceTransform(const Values &in, bool inverse) {
  auto basis = [inverse](int a, int b) { return inverse ? kBasis.at[b][a] : kBasis.at[a][b]; };
  Values out{};
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) {
      double s = 0;
      for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) s += basis(i, r) * basis(j, c) * in[static_cast<std::size_t>(r + 8 * c)];
      out[static_cast<std::size_t>(i + 8 * j)] = s;
    }
  return out;
}

Values referenceDct(const Values &x) { return referenceTransform(x, false); }
Values referenceIdct(const Values &y) { return referenceTransform(y, true); }

TEST(Accuracy, ForwardIsEightTimesTheOrthonormalDctWithinRounding) {
  std::mt19937 rng(1180);
  std::uniform_real_distribution<double> sample(-256.0, 256.0);
  double worst = 0;
  for (int n = 0; n < 2000; ++n) {
    const Values in = blockOf([&](int) { return sample(rng); });
    const Values truncated = blockOf([&](int k) { return truncToInt(in[static_cast<std::size_t>(k)]); });
    const Values out = fdct(in), exact = referenceDct(truncated);
    for (std::size_t k = 0; k < 64; ++k) worst = std::max(worst, std::abs(out[k] - 8 * exact[k]));
  }
  // Two rounded passes and 13-bit multipliers: within two units on the sample range.
  EXPECT_LE(worst, 2.0);
}

TEST(Accuracy, ForwardDcIsTheSumOfTheTruncatedInputs) {
  std::mt19937 rng(64);
  std::uniform_real_distribution<double> value(-1048576.0, 1048576.0);
  for (int n = 0; n < 2000; ++n) {
    const Values in = blockOf([&](int) { return value(rng); });
    double sum = 0;
    for (double v : in) sum += truncToInt(v);
    ASSERT_EQ(fdct(in)[0], sum) << "input:\n" << show(in);
  }
}

// The pseudo-random generator of the IEEE 1180 procedure: integers in [-low, high].
class Ieee1180Random {
 public:
  int next(int low, int high) {
    state_ = state_ * 1103515245u + 12345u;
    const double x = static_cast<double>(state_ & 0x7ffffffeu) / static_cast<double>(0x7fffffff);
    return static_cast<int>(x * (low + high + 1)) - low;
  }

 private:
  std::uint32_t state_ = 1;
};

struct Ieee1180Case {
  int low, high;
  double sign;
};

std::string caseName(const Ieee1180Case &c) {
  std::ostringstream name;
  name << 'L' << c.low << 'H' << c.high << (c.sign < 0 ? "Negated" : "");
  return name.str();
}

void PrintTo(const Ieee1180Case &c, std::ostream *os) { *os << caseName(c); }

class Ieee1180 : public ::testing::TestWithParam<Ieee1180Case> {};

// The plug-in's samples are level-shifted and limited to 0..255, so both sides are
// compared in that range.
TEST_P(Ieee1180, InverseMeetsTheAccuracyBounds) {
  const Ieee1180Case c = GetParam();
  const int low = c.low, high = c.high;
  const double sign = c.sign;
  constexpr int kBlocks = 10000;
  Ieee1180Random rng;
  double sumErr[64] = {}, sumSq[64] = {};
  int peak = 0;
  for (int n = 0; n < kBlocks; ++n) {
    const Values samples = blockOf([&](int) { return sign * rng.next(low, high); });
    Values coef = referenceDct(samples);
    for (double &y : coef) y = std::clamp(std::floor(y + 0.5), -2048.0, 2047.0);
    const Values exact = referenceIdct(coef);
    const Values out = idct(coef, filled(1));
    for (std::size_t k = 0; k < 64; ++k) {
      const double ref = std::clamp(std::floor(exact[k] + 0.5) + 128, 0.0, 255.0);
      const double err = out[k] - ref;
      peak = std::max(peak, static_cast<int>(std::abs(err)));
      sumErr[k] += err;
      sumSq[k] += err * err;
    }
  }
  double totalErr = 0, totalSq = 0;
  for (int k = 0; k < 64; ++k) {
    EXPECT_LE(sumSq[k] / kBlocks, 0.06) << "mean square error at index " << k;
    EXPECT_LE(std::abs(sumErr[k]) / kBlocks, 0.015) << "mean error at index " << k;
    totalErr += sumErr[k];
    totalSq += sumSq[k];
  }
  EXPECT_LE(peak, 1);
  EXPECT_LE(totalSq / (64.0 * kBlocks), 0.02);
  EXPECT_LE(std::abs(totalErr) / (64.0 * kBlocks), 0.0015);
}

INSTANTIATE_TEST_SUITE_P(Ranges, Ieee1180,
                         ::testing::Values(Ieee1180Case{256, 255, 1}, Ieee1180Case{256, 255, -1},
                                           Ieee1180Case{5, 5, 1}, Ieee1180Case{5, 5, -1}, Ieee1180Case{300, 300, 1},
                                           Ieee1180Case{300, 300, -1}),
                         [](const auto &param) { return caseName(param.param); });

TEST(Accuracy, InverseOfZeroIsFlat) { EXPECT_EQ(idct(filled(0), filled(1)), filled(128)); }

}  // namespace
}  // namespace blockdct::testing
