// blockdct_encode and blockdct_decode through the stand-in host: the codec layer's results in
// the hosts' layout, and their refusals in their order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "block_test_util.h"
#include "codec.h"

#include "gateway_harness.h"

namespace blockdct::testing {
namespace {

// The codec plug-ins give the codec layer's result over the host's column-major layouts,
// in the stack's and the image's shape, with a table and channels or none.
TEST_F(GatewayTest, TheCodecPluginsEncodeAndDecodeInTheHostsLayout) {
  std::vector<double> table(64);
  // The entries run from 1 to 23, so none is refused as a zero, and they are not symmetric: entry
  // 1 is 6 and entry 8 is 18. A table read with rows and columns swapped would therefore divide by
  // other numbers. The same 64 values in the same order go to the codec layer and, through q, to
  // the plug-ins.
  for (std::size_t k = 0; k < 64; ++k) table[k] = 1.0 + static_cast<double>((k * 5) % 23);
  const Input q{kDouble8x8, table};
  struct Shape {
    std::size_t h, w, c;
  };
  // One whole block, sides that are no multiple of eight, several channels, a single row, then two
  // empty images: one with no rows, and one with rows and columns but no channels. The empty ones
  // still have to come back with the right dimensions.
  for (const Shape &shape :
       {Shape{8, 8, 1}, Shape{13, 21, 1}, Shape{9, 17, 3}, Shape{1, 40, 2}, Shape{0, 5, 3}, Shape{16, 9, 0}}) {
    const std::size_t h = shape.h, w = shape.w, c = shape.c;
    const std::string what = std::to_string(h) + "x" + std::to_string(w) + "x" + std::to_string(c);
    // Blocks of one channel; the channels multiply this count separately, as the stack's fourth
    // dimension.
    const std::size_t blocks = tilesAlong(h) * tilesAlong(w);
    std::vector<double> samples(h * w * c);
    // The remainder keeps every sample a whole number from 0 to 255, so the later conversion to
    // uint8 loses nothing. Sample 7, for example, is (259 + 1) % 256 = 4.
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<double>((i * 37 + i / 7) % 256);
    std::vector<mwSize> imageDims = {static_cast<mwSize>(h), static_cast<mwSize>(w)};
    // A single channel gives a two-dimensional image. Zero channels are not dropped, so 16x9x0
    // keeps its third dimension.
    if (c != 1) imageDims.push_back(static_cast<mwSize>(c));
    std::vector<mwSize> stackDims = {8, 8, static_cast<mwSize>(blocks)};
    // The block count stays even when it is 1, and the channel count follows only when it is not
    // 1: 8x8x1 gives {8, 8, 1}, while 9x17x3 gives a fourth dimension of 3.
    if (c != 1) stackDims.push_back(static_cast<mwSize>(c));

    std::vector<std::uint8_t> image(samples.begin(), samples.end());
    std::vector<std::int16_t> coef(64 * blocks * c);
    // The expected coefficients come straight from the codec layer, run on the same samples and
    // table, so what is tested is the plug-in's handling of arrays and layout and not the
    // arithmetic of the transform.
    encodeImage(coef.data(), columnMajorStack(h, w), image.data(), columnMajorImage(h, w, c), table.data(), 1);
    const mxArray *encoded =
        call("blockdct_encode", 1, {makeInput({ofClass(mxUINT8_CLASS, imageDims), samples}), makeInput(q)});
    // A null result ends the test here, because the lines below read through the pointer.
    ASSERT_NE(encoded, nullptr) << what;
    EXPECT_EQ(mxGetClassID(encoded), mxINT16_CLASS) << what;
    EXPECT_EQ(dimsOf(encoded), stackDims) << what;
    // An empty vector may have a null data pointer, which memcmp must not be given even for zero
    // bytes, so emptiness is tested first. The factor 2 is the size in bytes of an int16
    // coefficient.
    EXPECT_TRUE(coef.empty() || std::memcmp(mxGetData(encoded), coef.data(), 2 * coef.size()) == 0) << what;

    std::vector<std::uint8_t> decoded(h * w * c);
    // Decoding starts from coef and not from the plug-in's encoded array, so a fault in encoding
    // cannot change what decoding is expected to give.
    decodeImage(decoded.data(), columnMajorImage(h, w, c), coef.data(), columnMajorStack(h, w), table.data(), 1);
    std::vector<double> size = {static_cast<double>(h), static_cast<double>(w)};
    if (c != 1) size.push_back(static_cast<double>(c));
    // A double holds any int16 exactly, so one list of values serves for both coefficient classes
    // below and both must decode to the same bytes.
    const std::vector<double> coefValues(coef.begin(), coef.end());
    // int16, and double or uint8 taken as their values; sz with C, or without it.
    for (mxClassID id : {mxINT16_CLASS, mxDOUBLE_CLASS}) {
      for (std::size_t given = 2; given <= 3; ++given) {
        // An sz of two values stands for one channel, so the short form is tried only on
        // single-channel shapes.
        if (given == 2 && c != 1) continue;
        // For one channel, size has only two values, and the minimum keeps the range inside it
        // when three are asked for. The missing third is then added as 1: 13x21 is tried as {13,
        // 21} and as {13, 21, 1}.
        const std::vector<double> sz(size.begin(),
                                     size.begin() + static_cast<std::ptrdiff_t>(std::min(given, size.size())));
        std::vector<double> szValues = sz;
        if (szValues.size() < given) szValues.push_back(1);
        const mxArray *out = call("blockdct_decode", 1,
                                  {makeInput({ofClass(id, stackDims), coefValues}), makeInput(q),
                                   makeInput({ofDims({1, static_cast<mwSize>(szValues.size())}), szValues})});
        const std::string how = what + ", class " + std::to_string(id) + ", sz of " + std::to_string(given);
        ASSERT_NE(out, nullptr) << how;
        EXPECT_EQ(mxGetClassID(out), mxUINT8_CLASS) << how;
        EXPECT_EQ(dimsOf(out), imageDims) << how;
        EXPECT_TRUE(decoded.empty() || std::memcmp(mxGetData(out), decoded.data(), decoded.size()) == 0) << how;
      }
    }
    // One block of one plane, as the hosts hold an 8x8x1 array: 8 by 8.
    if (blocks == 1 && c == 1) {
      // Of the shapes listed, only 8x8x1 gets here. The coefficients are the same as before; just
      // the stack's third dimension is left out.
      const mxArray *out = call(
          "blockdct_decode", 1,
          {makeInput({ofClass(mxINT16_CLASS, {8, 8}), coefValues}), makeInput(q), makeInput({ofDims({1, 2}), size})});
      ASSERT_NE(out, nullptr) << what << ", an 8x8 stack";
      // No test for emptiness is needed, since this image has 64 bytes.
      EXPECT_EQ(std::memcmp(mxGetData(out), decoded.data(), decoded.size()), 0) << what << ", an 8x8 stack";
    }
    standin::reset();
  }
}

// The codec plug-ins' refusals, each with the inputs that could make another check fail
// first if the order were not this one: for encode, the image's class, its kind, the
// table's class, shape and entries, then their count against the image's channels, then
// the stack's size; for decode, the coefficients' class, the table, sz (a value that is no
// size before one too large, wherever they stand), the stack's block count, then its
// channels against sz's, then the table count, then the whole stack's size.
TEST_F(GatewayTest, TheCodecPluginsRefuseInTheirOrder) {
  const Input uint8Image{ofClass(mxUINT8_CLASS, {8, 8}), {}};
  const Input ones8x8x2{ofDims({8, 8, 2}), std::vector<double>(128, 1.0)};
  const Input ones8x8x3{ofDims({8, 8, 3}), std::vector<double>(192, 1.0)};
  std::vector<double> secondPageBad(128, 1.0);
  // The last entry of the second table is the bad one, so a check that stopped after the first 64
  // entries would miss it.
  secondPageBad[127] = 0;
  const Input badSecondPage{ofDims({8, 8, 2}), secondPageBad};
  const Input zeros8x8{kDouble8x8, {}};
  // The real parts are all ones and the shape is right, so complexity is the only thing to refuse.
  const Input complexTable{complexOf(ofDims({8, 8})), std::vector<double>(64, 1.0)};
  const Input complexBlock{complexOf(ofDims({8, 8})), {}};
  const Input int16Block{ofClass(mxINT16_CLASS, {8, 8}), {}};
  const auto sz = [](std::vector<double> v) { return Input{ofDims({1, static_cast<mwSize>(v.size())}), v}; };
  const auto int16Stack = [](std::vector<mwSize> dims) { return Input{ofClass(mxINT16_CLASS, std::move(dims)), {}}; };
  // A side whose image has more blocks than can be addressed, and channels that make a
  // stack of 64 blocks each too large where mwSize holds them (2^56 blocks).
  const mwSize hugeSide =
      static_cast<mwSize>(std::min<std::uintmax_t>(std::numeric_limits<mwSize>::max(), std::uintmax_t{1} << 40));
  // 2^50 also lies below 2^53, so it passes through the double in sz unchanged and can equal the
  // stack's fourth dimension. 2^56 blocks of 64 int16 values would take 2^63 bytes.
  const mwSize hugeChannels =
      static_cast<mwSize>(std::min<std::uintmax_t>(std::numeric_limits<mwSize>::max(), std::uintmax_t{1} << 50));
  struct CodecRefusal {
    const char *what;
    const char *plugin;
    std::vector<Input> inputs;
    const char *message;
  };
  // Rows that fix the order carry two defects and expect the sentence of the earlier check; a
  // neighbouring row often shows the later defect alone. The huge image with two tables expects
  // kTableCount, and with one table kTooLarge. In the last row, sz {512, 8, hugeChannels} asks for
  // 64 x 1 blocks and the stack's own channels, so the stack matches and only the table count and
  // the total size are left to fail. A change to the order of the plug-ins' checks has to be
  // matched here.
  const CodecRefusal cases[] = {
      {"double image", "blockdct_encode", {{kDouble8x8, {}}, kOnes8x8}, kNotUint8},
      {"class before complexity", "blockdct_encode", {{complexOf(ofDims({8, 8})), {}}, kOnes8x8}, kNotUint8},
      {"class before dimensions", "blockdct_encode", {{ofDims({8, 8, 2, 2}), {}}, kOnes8x8}, kNotUint8},
      {"logical image", "blockdct_encode", {{ofClass(mxLOGICAL_CLASS), {}}, kOnes8x8}, kNotUint8},
      {"complex uint8 image", "blockdct_encode", {{complexOf(ofClass(mxUINT8_CLASS)), {}}, kOnes8x8}, kBadImage},
      {"sparse uint8 image", "blockdct_encode", {{sparseOf(ofClass(mxUINT8_CLASS)), {}}, kOnes8x8}, kBadImage},
      {"8x8x2x2 image", "blockdct_encode", {{ofClass(mxUINT8_CLASS, {8, 8, 2, 2}), {}}, kOnes8x8}, kBadImage},
      {"8x8x1x2 image", "blockdct_encode", {{ofClass(mxUINT8_CLASS, {8, 8, 1, 2}), {}}, kOnes8x8}, kBadImage},
      {"image before table", "blockdct_encode", {{ofClass(mxUINT8_CLASS, {8, 8, 1, 2}), {}}, complexTable}, kBadImage},
      {"complex table", "blockdct_encode", {uint8Image, complexTable}, kNotRealNumeric},
      {"table's class before its shape",
       "blockdct_encode",
       {uint8Image, {complexOf(ofDims({1, 64})), {}}},
       kNotRealNumeric},
      {"1x64 table", "blockdct_encode", {uint8Image, {ofDims({1, 64}), std::vector<double>(64, 1.0)}}, kTableShape},
      {"8x7 table", "blockdct_encode", {uint8Image, {ofDims({8, 7}), std::vector<double>(56, 1.0)}}, kTableShape},
      {"7x8 table", "blockdct_encode", {uint8Image, {ofDims({7, 8}), std::vector<double>(56, 1.0)}}, kTableShape},
      {"8x8x2x2 table",
       "blockdct_encode",
       {uint8Image, {ofDims({8, 8, 2, 2}), std::vector<double>(256, 1.0)}},
       kTableShape},
      {"8x8x1x2 table",
       "blockdct_encode",
       {uint8Image, {ofDims({8, 8, 1, 2}), std::vector<double>(128, 1.0)}},
       kTableShape},
      {"zero table", "blockdct_encode", {uint8Image, zeros8x8}, kTableValues},
      {"a bad entry of the second table",
       "blockdct_encode",
       {{ofClass(mxUINT8_CLASS, {8, 8, 2}), {}}, badSecondPage},
       kTableValues},
      {"entries before count", "blockdct_encode", {uint8Image, badSecondPage}, kTableValues},
      {"two tables, one channel", "blockdct_encode", {uint8Image, ones8x8x2}, kTableCount},
      {"three tables, two channels",
       "blockdct_encode",
       {{ofClass(mxUINT8_CLASS, {8, 8, 2}), {}}, ones8x8x3},
       kTableCount},
      {"two tables, no channel", "blockdct_encode", {{ofClass(mxUINT8_CLASS, {8, 8, 0}), {}}, ones8x8x2}, kTableCount},
      {"table count before the stack's size",
       "blockdct_encode",
       {{ofClass(mxUINT8_CLASS, {hugeSide, hugeSide}), {}}, ones8x8x2},
       kTableCount},
      {"too many blocks",
       "blockdct_encode",
       {{ofClass(mxUINT8_CLASS, {hugeSide, hugeSide}), {}}, kOnes8x8},
       kTooLarge},

      {"complex coefficients", "blockdct_decode", {complexBlock, kOnes8x8, sz({8, 8})}, kNotRealNumeric},
      {"char coefficients", "blockdct_decode", {{ofClass(mxCHAR_CLASS), {}}, kOnes8x8, sz({8, 8})}, kNotRealNumeric},
      {"coefficients before table", "blockdct_decode", {complexBlock, zeros8x8, sz({8, 8})}, kNotRealNumeric},
      {"complex table", "blockdct_decode", {int16Block, complexTable, sz({8, 8})}, kNotRealNumeric},
      {"table before sz", "blockdct_decode", {int16Block, zeros8x8, sz({8.5, 8})}, kTableValues},
      {"1x64 table",
       "blockdct_decode",
       {int16Block, {ofDims({1, 64}), std::vector<double>(64, 1.0)}, sz({8, 8})},
       kTableShape},
      {"sz of one value", "blockdct_decode", {int16Block, kOnes8x8, sz({8})}, kBadSize},
      {"sz of four values", "blockdct_decode", {int16Block, kOnes8x8, sz({8, 8, 1, 1})}, kBadSize},
      {"logical sz", "blockdct_decode", {int16Block, kOnes8x8, {ofClass(mxLOGICAL_CLASS, {1, 2}), {1, 1}}}, kBadSize},
      {"char sz", "blockdct_decode", {int16Block, kOnes8x8, {ofClass(mxCHAR_CLASS, {1, 2}), {}}}, kBadSize},
      {"fractional sz", "blockdct_decode", {int16Block, kOnes8x8, sz({8, 8.5})}, kBadSize},
      {"negative sz", "blockdct_decode", {int16Block, kOnes8x8, sz({-8, 8})}, kBadSize},
      {"no size after one too large",
       "blockdct_decode",
       {int16Block, kOnes8x8, sz({9007199254740992.0, 8.5})},
       kBadSize},
      {"sz of 2^53", "blockdct_decode", {int16Block, kOnes8x8, sz({9007199254740992.0, 8})}, kTooLarge},
      {"a grid too large before the stack",
       "blockdct_decode",
       {int16Stack({8, 7}), kOnes8x8, sz({1e15, 1e15})},
       kTooLarge},
      {"8x7 stack", "blockdct_decode", {int16Stack({8, 7}), kOnes8x8, sz({8, 8})}, kBadStack},
      {"7x8 stack", "blockdct_decode", {int16Stack({7, 8}), kOnes8x8, sz({8, 8})}, kBadStack},
      {"8x8x1x1x2 stack", "blockdct_decode", {int16Stack({8, 8, 1, 1, 2}), kOnes8x8, sz({8, 8})}, kBadStack},
      {"3 blocks for 4", "blockdct_decode", {int16Stack({8, 8, 3}), kOnes8x8, sz({16, 16})}, kBadStack},
      {"5 blocks for 4", "blockdct_decode", {int16Stack({8, 8, 5}), kOnes8x8, sz({16, 16})}, kBadStack},
      {"1 block for 2", "blockdct_decode", {int16Block, kOnes8x8, sz({8, 9})}, kBadStack},
      {"2 channels for 3", "blockdct_decode", {int16Stack({8, 8, 1, 2}), kOnes8x8, sz({8, 8, 3})}, kBadStack},
      {"2 channels for 1", "blockdct_decode", {int16Stack({8, 8, 1, 2}), kOnes8x8, sz({8, 8, 1})}, kBadStack},
      {"stack before table count", "blockdct_decode", {int16Stack({8, 8, 2}), ones8x8x3, sz({8, 8})}, kBadStack},
      {"two tables, one channel", "blockdct_decode", {int16Block, ones8x8x2, sz({8, 8})}, kTableCount},
      {"three tables, two channels",
       "blockdct_decode",
       {int16Stack({8, 8, 1, 2}), ones8x8x3, sz({8, 8})},
       kTableCount},
      {"table count before the stack's size",
       "blockdct_decode",
       {int16Stack({8, 8, 64, hugeChannels}), ones8x8x2, sz({512, 8, static_cast<double>(hugeChannels)})},
       kTableCount},
  };
  for (const CodecRefusal &c : cases) {
    std::vector<const mxArray *> args;
    for (const Input &in : c.inputs) args.push_back(makeInput(in));
    const std::string what = std::string(c.plugin) + ": " + c.what;
    EXPECT_EQ(call(c.plugin, 1, args), nullptr) << what;
    // A refusal must come before the plug-in creates any output. The arguments were made just
    // above, yet zero is expected, so they are not part of this count.
    EXPECT_EQ(standin::createdCount(), 0) << what;
    expectRefused(c.plugin, c.message, what);
    // The reset comes last because the checks above read what the call left in the host, and the
    // next case must start without it.
    standin::reset();
  }
}

}  // namespace
}  // namespace blockdct::testing
