// The codec plug-ins' subsampled form through the stand-in host: a 1x3 cell of the planes'
// stacks and their sizes, each plane the library's, decoded and recompressed from the cell
// as the library does it; and the cells that are refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "block_test_util.h"
#include "codec.h"
#include "recompress.h"
#include "subsample.h"

#include "gateway_harness.h"

namespace blockdct::testing {
namespace {

// Builds the 1xN char array that the plug-ins take as the subsampling's name. Each character is
// widened to a 16-bit unit and stored at byte 2 * i, with no terminator: "4:2:0" becomes 1x5 and
// fills 10 bytes.
mxArray *text(const char *s) {
  const std::size_t n = std::strlen(s);
  mxArray *a = standin::makeArray(ofClass(mxCHAR_CLASS, {1, static_cast<mwSize>(n)}));
  for (std::size_t i = 0; i < n; ++i) {
    const auto c = static_cast<std::uint16_t>(s[i]);
    std::memcpy(standin::bytes(a) + 2 * i, &c, 2);
  }
  return a;
}

// Compares bytes only after the class and the element count agree, so memcmp stays within both
// buffers. A null array is a mismatch rather than a crash, which lets callers pass mxGetCell's
// result directly. Two empty planes are equal without memcmp, whose pointers may not be null even
// for length 0.
bool sameValues(const mxArray *a, const std::vector<std::int16_t> &v) {
  return a && mxGetClassID(a) == mxINT16_CLASS && static_cast<std::size_t>(mxGetNumberOfElements(a)) == v.size() &&
         (v.empty() || std::memcmp(mxGetData(a), v.data(), 2 * v.size()) == 0);
}

TEST_F(GatewayTest, SubsampledPlanesAreTheLibrarysInACellWithTheirSizes) {
  struct Case {
    std::size_t h, w;
    const char *name;
    Subsampling s;
  };
  // Odd heights and widths make halving leave a remainder and the blocks at the edges partial; 1x1
  // is the smallest image with samples, and 0x5 has none at all.
  const Case cases[] = {{9, 17, "4:2:0", Subsampling::both},
                        {13, 21, "4:2:2", Subsampling::horizontal},
                        {1, 1, "4:2:0", Subsampling::both},
                        {0, 5, "4:2:0", Subsampling::both}};
  std::vector<double> tables(3 * 64);
  // Three pages of 64 entries between 1 and 31. The pages start with 1, 15 and 29 (k = 0, 64,
  // 128), so a plane quantized with another plane's page gives different results.
  for (std::size_t k = 0; k < tables.size(); ++k) tables[k] = 1.0 + static_cast<double>((k * 7) % 31);
  std::vector<double> again(64, 3.0);
  for (const Case &c : cases) {
    const std::string what = std::to_string(c.h) + "x" + std::to_string(c.w) + " at " + c.name;
    std::vector<double> samples(c.h * c.w * 3);
    // Whole numbers from 0 to 255, so the copy to uint8 below is exact and the plug-in and the
    // library get the same image. The i / 5 term shifts the pattern: i = 5 gives 266 % 256 = 10.
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<double>((i * 53 + i / 5) % 256);
    const std::vector<std::uint8_t> image(samples.begin(), samples.end());
    std::vector<std::vector<std::int16_t>> planes(3), recompressed(3);
    std::int16_t *coef[3], *out[3];
    StackLayout stacks[3];
    // Sizes each plane's buffers at 64 values a block before taking their addresses: a later
    // resize could move the storage and leave coef and out dangling.
    for (std::size_t p = 0; p < 3; ++p) {
      const PlaneSize size = subsampledPlane(c.h, c.w, c.s, p);
      planes[p].resize(64 * tilesAlong(size.height) * tilesAlong(size.width));
      recompressed[p].resize(planes[p].size());
      coef[p] = planes[p].data();
      out[p] = recompressed[p].data();
      stacks[p] = columnMajorStack(size.height, size.width);
    }
    // The library runs first to give the expected values. Encoding has to come before the other
    // two calls, which read the coefficients it writes through coef.
    encodeSubsampled(coef, stacks, image.data(), columnMajorImage(c.h, c.w, 3), c.s, tables.data(), 3);
    std::vector<std::uint8_t> decoded(image.size());
    const std::int16_t *in[3] = {coef[0], coef[1], coef[2]};
    decodeSubsampled(decoded.data(), columnMajorImage(c.h, c.w, 3), in, stacks, c.s, tables.data(), 3);
    recompressSubsampled(out, stacks, in, stacks, c.h, c.w, c.s, tables.data(), 3, again.data(), 1);

    const Input q{ofDims({8, 8, 3}), tables};
    const mxArray *img =
        makeInput({ofClass(mxUINT8_CLASS, {static_cast<mwSize>(c.h), static_cast<mwSize>(c.w), 3}), samples});
    // The gateway is called directly because the fixture's call() returns slot 0 alone and expects
    // the other slots to stay empty, while this form fills two.
    std::vector<mxArray *> slots(2, nullptr);
    std::vector<const mxArray *> args = {img, makeInput(q), text(c.name)};
    gatewayNamed("blockdct_encode")(2, slots.data(), 3, args.data());
    EXPECT_TRUE(standin::reports().empty()) << what << ": " << ::testing::PrintToString(standin::reports());
    const mxArray *cell = slots[0], *sizes = slots[1];
    ASSERT_NE(cell, nullptr) << what;
    ASSERT_NE(sizes, nullptr) << what;
    EXPECT_EQ(mxGetClassID(cell), mxCELL_CLASS) << what;
    EXPECT_EQ(dimsOf(cell), (std::vector<mwSize>{1, 3})) << what;
    EXPECT_EQ(dimsOf(sizes), (std::vector<mwSize>{3, 2})) << what;
    for (std::size_t p = 0; p < 3; ++p) {
      const PlaneSize size = subsampledPlane(c.h, c.w, c.s, p);
      // The sizes are a 3x2 array in column-major order: heights at 0 to 2, widths at 3 to 5.
      // Plane 1 therefore has its height at index 1 and its width at 4.
      EXPECT_EQ(mxGetPr(sizes)[p], static_cast<double>(size.height)) << what << ", plane " << p;
      EXPECT_EQ(mxGetPr(sizes)[p + 3], static_cast<double>(size.width)) << what << ", plane " << p;
      EXPECT_TRUE(sameValues(mxGetCell(cell, static_cast<mwSize>(p)), planes[p])) << what << ", plane " << p;
    }
    // The cell from the encoder and this size array serve both calls below, so the host must not
    // be reset before the last comparison.
    const mxArray *sz = makeInput({ofDims({1, 2}), {static_cast<double>(c.h), static_cast<double>(c.w)}});
    const mxArray *back = call("blockdct_decode", 1, {cell, makeInput(q), sz, text(c.name)});
    ASSERT_NE(back, nullptr) << what;
    EXPECT_EQ(dimsOf(back), (std::vector<mwSize>{static_cast<mwSize>(c.h), static_cast<mwSize>(c.w), 3})) << what;
    EXPECT_TRUE(decoded.empty() || std::memcmp(mxGetData(back), decoded.data(), decoded.size()) == 0) << what;
    const mxArray *other =
        call("blockdct_recompress", 1, {cell, makeInput(q), makeInput({kDouble8x8, again}), sz, text(c.name)});
    ASSERT_NE(other, nullptr) << what;
    for (std::size_t p = 0; p < 3; ++p)
      EXPECT_TRUE(sameValues(mxGetCell(other, static_cast<mwSize>(p)), recompressed[p])) << what << ", plane " << p;
    standin::reset();
  }
}

// A cell whose elements are missing (never set, as the hosts leave them), of another
// shape or class: refused, and nothing created.
TEST_F(GatewayTest, CellsOfOtherThanThreeInt16PlanesAreRefused) {
  // Elements are set in storage order from 0. An empty list leaves the whole cell unset, which is
  // the first case below.
  const auto planes = [](std::vector<mxArray *> elements, mwSize m, mwSize n) {
    mxArray *cell = standin::makeArray(ofClass(mxCELL_CLASS, {m, n}));
    for (std::size_t i = 0; i < elements.size(); ++i) mxSetCell(cell, static_cast<mwSize>(i), elements[i]);
    return cell;
  };
  const auto block = [](mxClassID id, mwSize blocks) { return standin::makeArray(ofClass(id, {8, 8, blocks})); };
  // Each case's elements are made for its call: the host frees every array between calls.
  struct Case {
    const char *what;
    std::vector<mxClassID> classes;  // of the planes, of one block each, or two for the second where twoBlocks
    mwSize m, n;
    bool twoBlocks;
    const char *refusal;
  };
  // The first four cells fail on their shape or their elements' class. The last is a proper cell
  // of three int16 planes, but its second holds two blocks where an 8x8 image at 4:2:0 has one, so
  // it gets the stack's sentence instead.
  const Case cases[] = {
      {"elements never set", {}, 1, 3, false, kPlanesNotCell},
      {"two planes", {mxINT16_CLASS, mxINT16_CLASS}, 1, 2, false, kPlanesNotCell},
      {"a column of three", {mxINT16_CLASS, mxINT16_CLASS, mxINT16_CLASS}, 3, 1, false, kPlanesNotCell},
      {"double planes", {mxDOUBLE_CLASS, mxDOUBLE_CLASS, mxDOUBLE_CLASS}, 1, 3, false, kPlanesNotCell},
      {"a chroma plane of two blocks", {mxINT16_CLASS, mxINT16_CLASS, mxINT16_CLASS}, 1, 3, true, kPlaneStack},
  };
  for (const Case &c : cases) {
    std::vector<mxArray *> elements;
    for (std::size_t i = 0; i < c.classes.size(); ++i)
      elements.push_back(block(c.classes[i], c.twoBlocks && i == 1 ? 2 : 1));
    const mxArray *out =
        call("blockdct_decode", 1,
             {planes(elements, c.m, c.n), makeInput(kOnes8x8), makeInput({ofDims({1, 2}), {8, 8}}), text("4:2:0")});
    EXPECT_EQ(out, nullptr) << c.what;
    // The cell and the other inputs made by the test are not in this count; it covers what the
    // plug-in asks the host to create.
    EXPECT_EQ(standin::createdCount(), 0) << c.what;
    expectRefused("blockdct_decode", c.refusal, c.what);
    standin::reset();
  }
}

}  // namespace
}  // namespace blockdct::testing
