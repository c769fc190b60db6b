// Arbitrary bytes read as doubles: the first 64 are a table, the rest blocks. Every route
// into each transform (routes.h), in its own block order, out of place and in place,
// must give the reference model's bits.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "reference_transforms.h"
#include "routes.h"

using namespace blockdct;

namespace {

void expectSame(const std::vector<double> &got, const std::vector<double> &expected) {
  if (got.size() != expected.size()) std::abort();
  if (!got.empty() && std::memcmp(got.data(), expected.data(), got.size() * sizeof(double)) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static const std::vector<testing::ForwardRoute> forwardRoutes = testing::forwardRoutes();
  static const std::vector<testing::InverseRoute> inverseRoutes = testing::inverseRoutes();
  const std::size_t values = size / sizeof(double);
  // A table and at least one block.
  if (values < 2 * kBlockValues) return 0;
  std::vector<double> table(kBlockValues), in(values - kBlockValues);
  std::memcpy(table.data(), data, kBlockValues * sizeof(double));
  std::memcpy(in.data(), data + kBlockValues * sizeof(double), in.size() * sizeof(double));
  const std::size_t count = in.size() / kBlockValues;
  in.resize(count * kBlockValues);

  std::vector<double> forward(in.size()), inverse(in.size()), got(in.size());
  for (std::size_t b = 0; b < count; ++b) {
    reference::fdct(&forward[b * kBlockValues], &in[b * kBlockValues]);
    reference::idct(&inverse[b * kBlockValues], &in[b * kBlockValues], table.data());
  }
  // Each route sees the blocks and the table in its own order.
  for (const auto &route : forwardRoutes) {
    const std::vector<double> routeIn = testing::inOrder(route.order, in);
    route.call(got.data(), routeIn.data(), count);
    expectSame(testing::inOrder(route.order, got), forward);
    got = routeIn;
    route.call(got.data(), got.data(), count);
    expectSame(testing::inOrder(route.order, got), forward);
  }
  for (const auto &route : inverseRoutes) {
    const std::vector<double> routeIn = testing::inOrder(route.order, in);
    const std::vector<double> routeTable = testing::inOrder(route.order, table);
    route.call(got.data(), routeIn.data(), routeTable.data(), count);
    expectSame(testing::inOrder(route.order, got), inverse);
    got = routeIn;
    route.call(got.data(), got.data(), routeTable.data(), count);
    expectSame(testing::inOrder(route.order, got), inverse);
  }
  return 0;
}
