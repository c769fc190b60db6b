// Arbitrary bytes read as doubles: the first 64 are a table, the rest blocks. The
// single-block transforms must give the reference model's bits, and every batch entry
// point and every kernel path the same.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "block_transform.h"
#include "dispatch.h"
#include "reference_transforms.h"

using namespace blockdct;

namespace {

void expectSame(const std::vector<double> &got, const std::vector<double> &expected) {
  if (got.size() != expected.size()) std::abort();
  if (!got.empty() && std::memcmp(got.data(), expected.data(), got.size() * sizeof(double)) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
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
  for (std::size_t b = 0; b < count; ++b) fdctBlock(&got[b * kBlockValues], &in[b * kBlockValues]);
  expectSame(got, forward);
  for (std::size_t b = 0; b < count; ++b) idctBlock(&got[b * kBlockValues], &in[b * kBlockValues], table.data());
  expectSame(got, inverse);
  for (kernels::Path path : kernels::kAllPaths) {
    if (!kernels::available(path)) continue;
    kernels::fdctBlocks(path, got.data(), in.data(), count);
    expectSame(got, forward);
    kernels::idctBlocks(path, got.data(), in.data(), table.data(), count);
    expectSame(got, inverse);
    got = in;
    kernels::fdctBlocks(path, got.data(), got.data(), count);
    expectSame(got, forward);
    got = in;
    kernels::idctBlocks(path, got.data(), got.data(), table.data(), count);
    expectSame(got, inverse);
  }
  fdctBlocks(got.data(), in.data(), count);
  expectSame(got, forward);
  idctBlocks(got.data(), in.data(), table.data(), count);
  expectSame(got, inverse);
  return 0;
}
