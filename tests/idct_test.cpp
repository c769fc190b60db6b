// The inverse transform on its worked examples, and its two shortcuts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>

#include "block_test_util.h"
#include "routes.h"
#include "worked_examples.h"
#include "butterflies.h"

namespace blockdct {
// GoogleTest finds this by argument-dependent lookup, so it must stand in the namespace of Wrap32
// for a failure to show the number.
inline void PrintTo(Wrap32 w, std::ostream *os) { *os << w.value(); }
}  // namespace blockdct

namespace blockdct::testing {
namespace {

const Values kOnes = filled(1);

// Every route into the library gives each worked example.
TEST(Idct, WorkedExamples) {
  for (const InverseRoute &route : inverseRoutes())
    for (const InverseExample &e : inverseExamples()) {
      Values out;
      // The arrays that inOrder returns live until the end of this full expression, so their data
      // pointers hold for the call.
      route.call(out.data(), inOrder(route.order, e.coef).data(), inOrder(route.order, e.table).data(), 1);
      out = inOrder(route.order, out);
      EXPECT_EQ(out, e.expected) << route.name << ": " << e.description << "\ngot:\n"
                                 << show(out) << "expected:\n"
                                 << show(e.expected);
    }
}

TEST(Idct, DcOnlyIsDcOverEightRoundedHalvesUp) {
  for (std::int32_t dc = -1100; dc <= 1100; ++dc) {
    // A DC of 4 gives floor(1.0) + 128 = 129, and -4 gives floor(0.0) + 128 = 128. The ends of the
    // loop reach both clamps: 1100 gives 266, cut to 255, and -1100 gives -9, raised to 0.
    const double sample = std::clamp(std::floor(dc / 8.0 + 0.5) + 128, 0.0, 255.0);
    ASSERT_EQ(idct(sparse({{0, static_cast<double>(dc)}}), kOnes), filled(sample)) << "DC " << dc;
  }
}

TEST(Idct, ZeroTableEntryRemovesItsCoefficient) {
  const Values coef = blockOf([](int k) { return (k * 53) % 41 - 20; });
  Values table = blockOf([](int k) { return 1 + k % 5; });
  Values zeroed = coef;
  // The coefficients at these places are -8, 6, 20, 12 and -2, none of them zero, so the zero
  // table entries are what makes the results agree.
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
  // Each aliased call overwrites one of its inputs, so each gets its own copy, and expected is
  // computed beforehand.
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
  // The lowest value, -2^18, shifted by 13 is -2^31, which still just fits 32 bits.
  for (std::int32_t dc : {-262144, -70000, -1025, -1, 0, 1, 3, 4, 1000, 262127}) {
    for (const Wrap32 v : idctPass1(dcRun(dc))) EXPECT_EQ(v, idctPass1Flat(Wrap32(dc))) << "pass 1, DC " << dc;
    for (const Wrap32 v : idctPass2(dcRun(dc))) EXPECT_EQ(v, idctPass2Flat(Wrap32(dc))) << "pass 2, DC " << dc;
  }
  // Beyond 2^18 the butterfly's shift by 13 wraps; the shortcut's does not.
  EXPECT_EQ(idctPass1Flat(Wrap32(262144)).value(), 1048576);
  // 2^18 shifted by 13 is 2^31, which wraps to -2^31 and flips the sign of the result.
  EXPECT_EQ(idctPass1(dcRun(262144))[0].value(), -1048576);
  EXPECT_EQ(idctPass2Flat(Wrap32(1 << 20)).value(), 255);
  // 2^20 shifted by 13 is 2^33, which wraps to 0, so the sample is the middle value 128 where the
  // shortcut saturates at 255.
  EXPECT_EQ(idctPass2(dcRun(1 << 20))[0].value(), 128);
}

}  // namespace
}  // namespace blockdct::testing
