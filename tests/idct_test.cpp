// The inverse transform on its worked examples, and its two shortcuts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>

#include "block_test_util.h"
#include "butterflies.h"

namespace blockdct {
inline void PrintTo(Wrap32 w, std::ostream *os) { *os << w.value(); }
}  // namespace blockdct

namespace blockdct::testing {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
const Values kOnes = filled(1);

struct InverseCase {
  const char *name;
  Values coef, table, expected;
};

// Every column, top to bottom, holds these eight values.
Values columnsOf(const std::array<double, 8> &column) {
  return blockOf([&](int k) { return column[static_cast<std::size_t>(k % 8)]; });
}
Values rowsOf(const std::array<double, 8> &row) {
  return blockOf([&](int k) { return row[static_cast<std::size_t>(k / 8)]; });
}

TEST(Idct, WorkedExamples) {
  const std::array<double, 8> wave = {131, 130, 130, 129, 127, 126, 126, 125};
  const InverseCase cases[] = {
      {"all zero, any table", filled(0), blockOf([](int k) { return k * 1000.0 - 7; }), filled(128)},
      {"DC 4", sparse({{0, 4}}), kOnes, filled(129)},
      {"DC -4", sparse({{0, -4}}), kOnes, filled(128)},
      {"DC 8", sparse({{0, 8}}), kOnes, filled(129)},
      {"DC -8", sparse({{0, -8}}), kOnes, filled(127)},
      {"DC 12", sparse({{0, 12}}), kOnes, filled(130)},
      {"DC -12", sparse({{0, -12}}), kOnes, filled(127)},
      {"DC 2000", sparse({{0, 2000}}), kOnes, filled(255)},
      {"DC -2000", sparse({{0, -2000}}), kOnes, filled(0)},
      {"DC 65544 reduces to 8", sparse({{0, 65544}}), kOnes, filled(129)},
      {"DC 40000 reduces to -25536", sparse({{0, 40000}}), kOnes, filled(0)},
      {"DC 32768 reduces to -32768", sparse({{0, 32768}}), kOnes, filled(0)},
      {"DC NaN counts as 0", sparse({{0, kNaN}}), kOnes, filled(128)},
      {"AC NaN counts as 0 in the shortcut test", sparse({{0, 8}, {8, kNaN}, {1, kInf}, {2, -kInf}, {3, 1e20}}),
       kOnes, filled(129)},
      {"table 65537 is not reduced", sparse({{0, 1}}), sparse({{0, 65537}}, 1), filled(255)},
      {"NaN table entry multiplies as -2^31", sparse({{0, 1}}), sparse({{0, kNaN}}, 1), filled(128)},
      {"coefficient 7.9 truncates", sparse({{0, 7.9}}), kOnes, filled(129)},
      {"coefficient -7.9 truncates", sparse({{0, -7.9}}), kOnes, filled(127)},
      {"table 1.5 truncates", sparse({{0, 8}}), filled(1.5), filled(129)},
      {"16 at index 1: every column", sparse({{1, 16}}), kOnes, columnsOf(wave)},
      {"16 at index 8: every row", sparse({{8, 16}}), kOnes, rowsOf(wave)},
      // Non-zero AC coefficients with zero table entries take the full butterfly.
      {"zeroed AC, within range", sparse({{0, 100}, {8, 5}, {16, -3}}), sparse({{8, 0}, {16, 0}}, 1),
       filled(141)},
      {"DC with table 2^18", sparse({{0, 1}}), sparse({{0, 262144}}, 1), filled(255)},
      {"DC with table 2^18, zeroed AC wraps", sparse({{0, 1}, {8, 1}}), sparse({{0, 262144}, {8, 0}}, 1),
       filled(0)},
  };
  for (const auto &c : cases) {
    const Values out = idct(c.coef, c.table);
    EXPECT_EQ(out, c.expected) << c.name << "\ngot:\n" << show(out) << "expected:\n" << show(c.expected);
  }
}

TEST(Idct, DcOnlyIsDcOverEightRoundedHalvesUp) {
  for (std::int32_t dc = -1100; dc <= 1100; ++dc) {
    const double sample = std::clamp(std::floor(dc / 8.0 + 0.5) + 128, 0.0, 255.0);
    ASSERT_EQ(idct(sparse({{0, static_cast<double>(dc)}}), kOnes), filled(sample)) << "DC " << dc;
  }
}

TEST(Idct, ZeroTableEntryRemovesItsCoefficient) {
  const Values coef = blockOf([](int k) { return (k * 53) % 41 - 20; });
  Values table = blockOf([](int k) { return 1 + k % 5; });
  Values zeroed = coef;
  for (int k : {1, 9, 17, 30, 63}) {
    table[static_cast<std::size_t>(k)] = 0;
    zeroed[static_cast<std::size_t>(k)] = 0;
  }
  EXPECT_EQ(idct(coef, table), idct(zeroed, table));
}

TEST(Idct, OutputMayBeEitherInput) {
  const Values coef = blockOf([](int k) { return (k * 29) % 23 - 11; });
  const Values table = blockOf([](int k) { return 1 + k % 7; });
  const Values expected = idct(coef, table);
  Values a = coef, b = table;
  idctBlock(a.data(), a.data(), table.data());
  idctBlock(b.data(), coef.data(), b.data());
  EXPECT_EQ(a, expected);
  EXPECT_EQ(b, expected);
}

// The flat values of the shortcuts against the full butterfly of a run with only a DC term.
TEST(IdctShortcuts, AgreeWithTheButterflyWithinRangeAndDifferBeyond) {
  auto dcRun = [](std::int32_t dc) {
    blockdct::Run<Wrap32> r{};
    r[0] = Wrap32(dc);
    return r;
  };
  for (std::int32_t dc : {-262144, -70000, -1025, -1, 0, 1, 3, 4, 1000, 262127}) {
    for (const Wrap32 v : idctPass1(dcRun(dc))) EXPECT_EQ(v, idctPass1Flat(Wrap32(dc))) << "pass 1, DC " << dc;
    for (const Wrap32 v : idctPass2(dcRun(dc))) EXPECT_EQ(v, idctPass2Flat(Wrap32(dc))) << "pass 2, DC " << dc;
  }
  // Beyond 2^18 the butterfly's shift by 13 wraps; the shortcut's does not.
  EXPECT_EQ(idctPass1Flat(Wrap32(262144)).value(), 1048576);
  EXPECT_EQ(idctPass1(dcRun(262144))[0].value(), -1048576);
  EXPECT_EQ(idctPass2Flat(Wrap32(1 << 20)).value(), 255);
  EXPECT_EQ(idctPass2(dcRun(1 << 20))[0].value(), 128);
}

}  // namespace
}  // namespace blockdct::testing
