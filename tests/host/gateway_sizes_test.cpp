// The codec plug-ins' size arithmetic at the edges of mwSize and of the address space,
// through the stand-in host at either mwSize width.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "gateway_harness.h"

namespace blockdct::testing {
namespace {

// The codec plug-ins' size arithmetic at the edges of mwSize and of the address space, on
// every host width (64-bit, 32-bit int mwSize, 32-bit size_t): a size is too large where
// its stack's values, counted as doubles, cannot be addressed or mwSize cannot hold one of
// its dimensions; otherwise the host creates the output or reports that it cannot.
TEST_F(GatewayTest, TheCodecPluginsSizesAtTheEdgesOfMwSizeAndTheAddressSpace) {
  const char *kNoMemory = kOutOfMemory;
  const char *kStack = kBadStack;
  using Wide = std::uintmax_t;
  // The widths of this build, and the addressable and countable of each.
  const auto addressable = [](Wide blocks) { return blocks <= SIZE_MAX / (64 * sizeof(double)); };
  const auto countable = [](Wide n) { return n <= static_cast<Wide>(std::numeric_limits<mwSize>::max()); };
  const auto sized = [](Wide n) { return n <= SIZE_MAX; };
  const auto most = [](Wide n) { return static_cast<mwSize>(std::min<Wide>(std::numeric_limits<mwSize>::max(), n)); };
  const Wide k16 = Wide{1} << 16, k26 = Wide{1} << 26, k28 = Wide{1} << 28, k29 = Wide{1} << 29, k30 = Wide{1} << 30,
             k31 = Wide{1} << 31, k32 = Wide{1} << 32, k40 = Wide{1} << 40, k54 = Wide{1} << 54;
  const auto decode = [&](std::vector<mwSize> stack, std::vector<double> sz) {
    return call("blockdct_decode", 1,
                {makeInput({ofClass(mxINT16_CLASS, std::move(stack)), {}}), makeInput(kOnes8x8),
                 makeInput({ofDims({1, static_cast<mwSize>(sz.size())}), sz})});
  };
  const auto encode = [&](std::vector<mwSize> dims) {
    return call("blockdct_encode", 1, {makeInput({ofClass(mxUINT8_CLASS, std::move(dims)), {}}), makeInput(kOnes8x8)});
  };
  struct SizeCase {
    const char *what;
    const char *plugin;
    std::function<const mxArray *()> run;
    const char *refusal;       // or nullptr for a result
    std::vector<mwSize> dims;  // of the result
  };
  const SizeCase cases[] = {
      // 2^28 blocks of an image 2^34 bytes large.
      {"decode, 2^31 rows",
       "blockdct_decode",
       [&] {
         return decode({8, 8, most(k28)}, {2147483648.0, 8});
       },
       addressable(k28) && countable(k31) ? kNoMemory : kTooLarge,
       {}},
      {"decode, 2^32 columns",
       "blockdct_decode",
       [&] {
         return decode({8, 8, most(k29)}, {8, 4294967296.0});
       },
       sized(k32) && addressable(k29) && countable(k32) ? kNoMemory : kTooLarge,
       {}},
      {"decode, 2^32 blocks",
       "blockdct_decode",
       [&] {
         return decode({8, 8, 1}, {8388608.0, 32768.0});
       },
       addressable(k32) && countable(k32) ? kStack : kTooLarge,
       {}},
      {"decode, 2^64 blocks",
       "blockdct_decode",
       [&] {
         return decode({8, 8, 1}, {34359738368.0, 34359738368.0});
       },
       kTooLarge,
       {}},
      {"decode, 0 x 2^40",
       "blockdct_decode",
       [&] {
         return decode({8, 8, 0}, {0, 1099511627776.0});
       },
       sized(k40) && countable(k40) ? nullptr : kTooLarge,
       {0, most(k40)}},
      {"encode, 2^30 x 2^30",
       "blockdct_encode",
       [&] {
         return encode({most(k30), most(k30)});
       },
       addressable(k54) && countable(k54) ? kNoMemory : kTooLarge,
       {}},
      {"encode, 2^16 x 2^16",
       "blockdct_encode",
       [&] {
         return encode({most(k16), most(k16)});
       },
       addressable(k26) ? kNoMemory : kTooLarge,
       {}},
      {"encode, the most rows x 0",
       "blockdct_encode",
       [&] {
         return encode({most(Wide{1} << 60), 0});
       },
       nullptr,
       {8, 8, 0}},
      {"encode, the most rows x 0 x 3",
       "blockdct_encode",
       [&] {
         return encode({most(Wide{1} << 60), 0, 3});
       },
       nullptr,
       {8, 8, 0, 3}},
  };
  for (const SizeCase &c : cases) {
    const mxArray *out = c.run();
    if (c.refusal) {
      EXPECT_EQ(out, nullptr) << c.what;
      expectRefused(c.plugin, c.refusal, c.what);
    } else {
      ASSERT_NE(out, nullptr) << c.what;
      EXPECT_TRUE(standin::reports().empty()) << c.what;
      EXPECT_EQ(dimsOf(out), c.dims) << c.what;
    }
    standin::reset();
  }
}

}  // namespace
}  // namespace blockdct::testing
