// The forward transform on its worked examples and on constant blocks.
#include <gtest/gtest.h>

#include "block_test_util.h"
#include "routes.h"
#include "worked_examples.h"

namespace blockdct::testing {
namespace {

// Every route into the library gives each worked example.
TEST(Fdct, WorkedExamples) {
  for (const ForwardRoute &route : forwardRoutes())
    for (const ForwardExample &e : forwardExamples()) {
      Values out;
      route.call(out.data(), inOrder(route.order, e.in).data(), 1);
      out = inOrder(route.order, out);
      EXPECT_EQ(out, e.expected) << route.name << ": " << e.description << "\ngot:\n"
                                 << show(out) << "expected:\n"
                                 << show(e.expected);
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
