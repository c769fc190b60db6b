// The integer rules: truncation, descaling, wraparound, run layout and the multipliers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "block_runs.h"
#include "fixed_point.h"

namespace blockdct {
namespace {

// 2^31, one past INT32_MAX. A double holds it and the half steps beside it exactly, so the
// boundary cases below test the conversion and not the rounding of their literals.
constexpr double kTwo31 = 2147483648.0;

// The range is judged around the truncated value: 2147483647.5 still gives INT32_MAX, while
// 2147483648.0 has no 32-bit value and gives INT32_MIN, as NaN and the infinities do. A result of
// INT32_MIN therefore doesn't tell a real -2^31 from an input that could not be converted.
TEST(FixedPoint, TruncToIntTruncatesTowardZeroAndMapsTheRestToMinimum) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double in;
    std::int32_t expected;
  } cases[] = {
      {0.99, 0},
      {-0.99, 0},
      {7.9, 7},
      {-7.9, -7},
      {2.9, 2},
      {-2.9, -2},
      {-0.5, 0},
      {kTwo31 - 0.5, INT32_MAX},
      {kTwo31, INT32_MIN},
      {-kTwo31 - 1, INT32_MIN},
      {-kTwo31, INT32_MIN},
      {-kTwo31 - 0.5, INT32_MIN},
      {nan, INT32_MIN},
      {inf, INT32_MIN},
      {-inf, INT32_MIN},
      {1e300, INT32_MIN},
      {-1e300, INT32_MIN},
      {4.9e-324, 0},
  };
  for (const auto &c : cases) EXPECT_EQ(truncToInt(c.in), c.expected) << "input " << c.in;
}

// The expected values follow from adding 2^(n-1) and then shifting right arithmetically. With n =
// 5, -16 becomes 0 >> 5 = 0 and -17 becomes -1 >> 5 = -1, so a negative half goes up toward zero.
// In the last case INT32_MAX + 2 wraps to -2147483647, and the shift by 2 floors that to
// -536870912.
TEST(FixedPoint, DescaleRoundsHalvesUp) {
  const struct {
    std::int32_t x;
    int n;
    std::int32_t expected;
  } cases[] = {
      {16, 5, 1},
      {-16, 5, 0},
      {-17, 5, -1},
      {2, 2, 1},
      {-2, 2, 0},
      {1024, 11, 1},
      {-1024, 11, 0},
      {-1025, 11, -1},
      {16383, 15, 0},
      {16384, 15, 1},
      {131072, 18, 1},
      {-131073, 18, -1},
      // The added half wraps: the rule is defined on the wrapped sum.
      {INT32_MAX, 2, -536870912},
  };
  for (const auto &c : cases)
    EXPECT_EQ(descale(Wrap32(c.x), c.n).value(), c.expected) << "descale(" << c.x << ", " << c.n << ")";
}

TEST(FixedPoint, ArithmeticWrapsModulo2To32AndShiftsRightArithmetically) {
  EXPECT_EQ((Wrap32(INT32_MAX) + Wrap32(1)).value(), INT32_MIN);
  EXPECT_EQ((Wrap32(INT32_MIN) - Wrap32(1)).value(), INT32_MAX);
  EXPECT_EQ((Wrap32(65536) * Wrap32(65536)).value(), 0);
  // +2^31 does not fit in 32 bits, so the product wraps back to INT32_MIN.
  EXPECT_EQ((Wrap32(INT32_MIN) * -1).value(), INT32_MIN);
  EXPECT_EQ((Wrap32(1) << 31).value(), INT32_MIN);
  EXPECT_EQ((Wrap32(-1) << 13).value(), -8192);
  // The shift floors: -2.5 becomes -3, where integer division would give -2.
  EXPECT_EQ((Wrap32(-5) >> 1).value(), -3);
  EXPECT_EQ((Wrap32(INT32_MIN) >> 31).value(), -1);
}

// The reduction keeps the low 16 bits and reads them as signed, so 40000 becomes 40000 - 65536 =
// -25536.
TEST(FixedPoint, LowSigned16AndClampSample) {
  const struct {
    std::int32_t x, low16;
  } reductions[] = {{65544, 8},      {40000, -25536}, {32768, -32768}, {32767, 32767},
                    {-32769, 32767}, {INT32_MIN, 0},  {-1, -1}};
  for (const auto &c : reductions) EXPECT_EQ(lowSigned16(Wrap32(c.x)).value(), c.low16) << c.x;

  // The level shift of 128 comes before the limit to 0..255: -127 gives 1, while 128 would give
  // 256 and is held at 255.
  const struct {
    std::int32_t x, sample;
  } clamps[] = {{-129, 0}, {-128, 0}, {-127, 1}, {0, 128}, {127, 255}, {128, 255}, {1 << 26, 255}, {-(1 << 26), 0}};
  for (const auto &c : clamps) EXPECT_EQ(clampSample(Wrap32(c.x)).value(), c.sample) << c.x;
}

TEST(FixedPoint, RunsFollowTheHostStorageOrder) {
  // Row 2, column 5 is storage index 42: position 5 of strided run 2, 2 of contiguous run 5.
  EXPECT_EQ(strided(2).first + 5 * strided(2).step, 42u);
  // The same element reached along the other axis, since 42 = 2 + 8 * 5.
  EXPECT_EQ(contiguous(5).first + 2 * contiguous(5).step, 42u);
}

// Each product is scaled by 2^13 = 8192 and rounded to nearest, not truncated: sqrt(2) * cos(3 *
// pi / 16) is about 1.175876, times 8192 about 9632.8, hence 9633.
TEST(FixedPoint, MultipliersAreTheirCosineExpressionsInThirteenFractionBits) {
  auto c = [](int k) { return std::cos(k * std::acos(-1.0) / 16); };
  const double s = std::sqrt(2.0);
  const struct {
    std::int32_t constant;
    double expression;
  } cases[] = {
      {k2446, s * (c(3) + c(5) - c(1) - c(7))},
      {k3196, s * (c(3) - c(5))},
      {k4433, s * c(6)},
      {k6270, s * (c(2) - c(6))},
      {k7373, s * (c(3) - c(7))},
      {k9633, s * c(3)},
      {k12299, s * (c(1) + c(3) - c(5) - c(7))},
      {k15137, s * (c(2) + c(6))},
      {k16069, s * (c(3) + c(5))},
      {k16819, s * (c(1) + c(3) - c(5) + c(7))},
      {k20995, s * (c(1) + c(3))},
      {k25172, s * (c(1) + c(3) + c(5) - c(7))},
  };
  for (const auto &m : cases) EXPECT_EQ(m.constant, std::lround(m.expression * 8192)) << "multiplier " << m.constant;
}

}  // namespace
}  // namespace blockdct
