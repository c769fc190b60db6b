// Worked examples of both transforms, with results known by hand: the one table that the
// library's tests and the reference model's tests both check.
#pragma once

#include <array>
#include <limits>
#include <vector>

#include "block_test_util.h"

namespace blockdct::testing {

// Entries are brace-initialised by position, and in and expected share a type, so swapping these
// two fields would still compile but exchange input and result.
struct ForwardExample {
  // Must hold no newline: the fixture writes one description a line, in the same order as the
  // blocks of values.
  const char *description;
  Values in, expected;
};

struct InverseExample {
  const char *description;
  Values coef, table, expected;
};

// The table is built on the first call and shared by later ones. Index 0 of a result is the sum of
// the truncated inputs: 2.5 everywhere gives 64 * 2 = 128. The ramp is the row index plus 8 times
// the column index, yet its index 8 is -1166, not 8 * -146 = -1168, because rounding follows the
// scaling. The impulse lookup splits k = r + 8c, so k = 51 reads row 3, column 6.
inline const std::vector<ForwardExample> &forwardExamples() {
  // Row r, column c of the transform of a single 100 at row 0, column 0. Not symmetric:
  // row 3, column 6 holds 64, row 6, column 3 holds 63.
  // clang-format off
  static constexpr double kImpulse100[8][8] = {
      {100, 139, 131, 118, 100, 79, 54, 28}, {139, 192, 181, 163, 139, 109, 75, 38},
      {131, 181, 171, 154, 131, 103, 71, 36}, {118, 163, 154, 138, 118, 92, 64, 32},
      {100, 139, 131, 118, 100, 79, 54, 28}, {79, 109, 103, 92, 79, 62, 42, 22},
      {54, 75, 71, 63, 54, 42, 29, 15},       {28, 38, 36, 32, 28, 22, 15, 8},
  };
  // clang-format on
  static const std::vector<ForwardExample> examples = {
      {"128 everywhere", filled(128), sparse({{0, 8192}})},
      {"-128 everywhere", filled(-128), sparse({{0, -8192}})},
      {"0.99 everywhere truncates to zero", filled(0.99), filled(0)},
      {"-0.99 everywhere truncates to zero", filled(-0.99), filled(0)},
      {"2.5 everywhere", filled(2.5), sparse({{0, 128}})},
      {"row index", blockOf([](int k) { return k % 8; }), sparse({{0, 224}, {1, -146}, {3, -16}, {5, -4}, {7, -2}})},
      {"column index", blockOf([](int k) { return k / 8; }),
       sparse({{0, 224}, {8, -146}, {24, -15}, {40, -5}, {56, -1}})},
      {"ramp k", blockOf([](int k) { return k; }),
       sparse({{0, 2016}, {1, -146}, {3, -16}, {5, -4}, {7, -2}, {8, -1166}, {24, -122}, {40, -36}, {56, -9}})},
      {"single 100 at index 0", sparse({{0, 100}}), blockOf([](int k) { return kImpulse100[k % 8][k / 8]; })},
  };
  return examples;
}

inline const std::vector<InverseExample> &inverseExamples() {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  // The case that puts infinities, NaN and 1e20 beside a DC of 8 expects the 129 of DC 8 alone, so
  // they must all count as zero.
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // Dequantising by ones leaves the coefficient's integer value as it is, so the expected samples
  // depend on coef alone.
  const Values ones = filled(1);
  // Every column, top to bottom (or every row, left to right), holds these eight values.
  static constexpr double kWave[8] = {131, 130, 130, 129, 127, 126, 126, 125};
  // With only DC set, a sample is 128 + ((4 * DC + 16) >> 5), limited to 0..255. Halves round up:
  // DC 4 gives 32 >> 5 = 1, so 129, while DC -4 gives 0, so 128. The two 2^18 cases tell the paths
  // apart: the flat path's shift by 2 gives 2^20, which ends at 255, while the butterfly's shift
  // by 13 gives 2^31, which wraps negative and ends at 0.
  static const std::vector<InverseExample> examples = {
      {"all zero, any table", filled(0), blockOf([](int k) { return k * 1000.0 - 7; }), filled(128)},
      {"DC 4", sparse({{0, 4}}), ones, filled(129)},
      {"DC -4", sparse({{0, -4}}), ones, filled(128)},
      {"DC 8", sparse({{0, 8}}), ones, filled(129)},
      {"DC -8", sparse({{0, -8}}), ones, filled(127)},
      {"DC 12", sparse({{0, 12}}), ones, filled(130)},
      {"DC -12", sparse({{0, -12}}), ones, filled(127)},
      {"DC 2000", sparse({{0, 2000}}), ones, filled(255)},
      {"DC -2000", sparse({{0, -2000}}), ones, filled(0)},
      {"DC 65544 reduces to 8", sparse({{0, 65544}}), ones, filled(129)},
      {"DC 40000 reduces to -25536", sparse({{0, 40000}}), ones, filled(0)},
      {"DC 32768 reduces to -32768", sparse({{0, 32768}}), ones, filled(0)},
      {"DC NaN counts as 0", sparse({{0, kNaN}}), ones, filled(128)},
      {"AC NaN counts as 0 in the shortcut test", sparse({{0, 8}, {8, kNaN}, {1, kInf}, {2, -kInf}, {3, 1e20}}), ones,
       filled(129)},
      {"table 65537 is not reduced", sparse({{0, 1}}), sparse({{0, 65537}}, 1), filled(255)},
      {"NaN table entry multiplies as -2^31", sparse({{0, 1}}), sparse({{0, kNaN}}, 1), filled(128)},
      {"coefficient 7.9 truncates", sparse({{0, 7.9}}), ones, filled(129)},
      {"coefficient -7.9 truncates", sparse({{0, -7.9}}), ones, filled(127)},
      {"table 1.5 truncates", sparse({{0, 8}}), filled(1.5), filled(129)},
      {"16 at index 1: every column", sparse({{1, 16}}), ones, blockOf([](int k) { return kWave[k % 8]; })},
      {"16 at index 8: every row", sparse({{8, 16}}), ones, blockOf([](int k) { return kWave[k / 8]; })},
      // Non-zero AC coefficients with zero table entries take the full butterfly.
      {"zeroed AC, within range", sparse({{0, 100}, {8, 5}, {16, -3}}), sparse({{8, 0}, {16, 0}}, 1), filled(141)},
      {"DC with table 2^18", sparse({{0, 1}}), sparse({{0, 262144}}, 1), filled(255)},
      {"DC with table 2^18, zeroed AC wraps", sparse({{0, 1}, {8, 1}}), sparse({{0, 262144}, {8, 0}}, 1), filled(0)},
  };
  return examples;
}

}  // namespace blockdct::testing
