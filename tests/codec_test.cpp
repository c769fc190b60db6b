// The codec path against the composed chain built from the reference model: padding by
// the last row and column, level shift, the model's forward transform and quantisation
// written out here; and back, the model's inverse transform and the crop. Both hosts'
// layouts are read and written through their own index formulas, not the library's.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "codec.h"
#include "codec_testing.h"
#include "dispatch.h"
#include "kernel_params.h"
#include "reference_transforms.h"

namespace blockdct::testing {
namespace {

using Table = std::vector<double>;  // 64 entries, row r and column c at r + 8c

// An image held by sample: at(y, x, ch).
struct Image {
  std::size_t h, w, c;
  std::vector<std::uint8_t> v;  // column-major, y + h * (x + w * ch)
  std::uint8_t at(std::size_t y, std::size_t x, std::size_t ch) const { return v[y + h * (x + w * ch)]; }
};

// Blocks needed to cover n samples, rounded up: 13 gives 2, 8 gives 1, and 0 gives 0, so loops
// over the tiles of an empty side do not run.
std::size_t tiles(std::size_t n) { return (n + 7) / 8; }

// Index of coefficient (r, c) of block (br, bc) of plane ch in each host's stack.
std::size_t octaveIndex(const Image &im, std::size_t br, std::size_t bc, std::size_t ch, std::size_t r,
                        std::size_t c) {
  // Planes are outermost, then block columns, and block rows vary fastest. A 13 x 21 image has 2 x
  // 3 tiles, so block (1, 2) of plane 0 is number 1 + 2 * 2 = 5 and its coefficient (0, 1) is at 5
  // * 64 + 8 = 328.
  const std::size_t n = tiles(im.h) * tiles(im.w);
  return (ch * n + br + tiles(im.h) * bc) * 64 + r + 8 * c;
}
// Here the channel varies fastest among the blocks, and the column within a block. With 2 x 3
// tiles and 3 channels, block (1, 2) of plane 1 is number (1 * 3 + 2) * 3 + 1 = 16, and its
// coefficient (0, 1) is at 1025.
std::size_t numpyIndex(const Image &im, std::size_t br, std::size_t bc, std::size_t ch, std::size_t r, std::size_t c) {
  return ((br * tiles(im.w) + bc) * im.c + ch) * 64 + 8 * r + c;
}

// The image in NumPy's (H, W, C) order.
std::vector<std::uint8_t> rowMajor(const Image &im) {
  std::vector<std::uint8_t> out(im.v.size());
  for (std::size_t y = 0; y < im.h; ++y)
    for (std::size_t x = 0; x < im.w; ++x)
      for (std::size_t ch = 0; ch < im.c; ++ch) out[(y * im.w + x) * im.c + ch] = im.at(y, x, ch);
  return out;
}

// The composed chain: the quantised coefficients of every block, by (block, r + 8c) in
// Octave's block order.
// With one table per plane, plane ch takes tables[ch]; with one, every plane takes it.
std::vector<double> modelEncode(const Image &im, const std::vector<Table> &tables) {
  // Blocks are visited in any convenient order, since octaveIndex decides where each result goes.
  // The values stay doubles, so a test compares them with the library's 16-bit output without
  // another conversion.
  const std::size_t rows = tiles(im.h), cols = tiles(im.w);
  std::vector<double> out(rows * cols * im.c * 64);
  for (std::size_t ch = 0; ch < im.c; ++ch)
    for (std::size_t bc = 0; bc < cols; ++bc)
      for (std::size_t br = 0; br < rows; ++br) {
        const Table &q = tables[tables.size() == 1 ? 0 : ch];
        double block[64], y[64];
        for (std::size_t c = 0; c < 8; ++c)
          for (std::size_t r = 0; r < 8; ++r) {
            // Clamping the coordinates repeats the last row and column into the part of a block
            // beyond the image. With h = 13, rows 5 to 7 of block row 1 would be samples 13 to 15,
            // and all read sample 12. The subtraction cannot wrap, as an image with h or w of 0
            // has no tiles.
            const std::size_t sy = std::min(8 * br + r, im.h - 1), sx = std::min(8 * bc + c, im.w - 1);
            // Converted to double before the shift, so samples below 128 become negative.
            block[r + 8 * c] = double(im.at(sy, sx, ch)) - 128;
          }
        reference::fdct(y, block);
        for (std::size_t k = 0; k < 64; ++k) {
          // The 8 takes out the scale of the unnormalised transform, whose DC is the sum of 64
          // samples: a white block sums to 64 * 127 = 8128, and an entry of 1 gives 1016.
          // std::round takes halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
          double v = std::round(y[k] / (8 * q[k]));
          // A zero coefficient over a zero table entry is NaN and counts as 0. This has to come
          // before the clamp, where std::min(32767.0, NaN) would return 32767.
          if (std::isnan(v)) v = 0;
          // Saturates to the 16-bit range. It also catches the infinities that a nonzero
          // coefficient over a zero entry gives.
          v = std::max(-32768.0, std::min(32767.0, v));
          // The model numbers coefficients as r + 8c, so k % 8 is the row and k / 8 the column.
          out[octaveIndex(im, br, bc, ch, k % 8, k / 8)] = v;
        }
      }
  return out;
}
// Wraps the one table in a list of length 1, which the general form applies to all planes.
std::vector<double> modelEncode(const Image &im, const Table &q) { return modelEncode(im, std::vector<Table>{q}); }

// The composed way back: the model's inverse of each block, cropped; column-major image.
std::vector<std::uint8_t> modelDecode(const Image &shape, const std::vector<double> &coef,
                                      const std::vector<Table> &tables) {
  // Only the dimensions of shape are read, so its sample vector may be empty.
  std::vector<std::uint8_t> out(shape.h * shape.w * shape.c);
  for (std::size_t ch = 0; ch < shape.c; ++ch)
    for (std::size_t bc = 0; bc < tiles(shape.w); ++bc)
      for (std::size_t br = 0; br < tiles(shape.h); ++br) {
        const Table &q = tables[tables.size() == 1 ? 0 : ch];
        double s[64];
        // Octave's order keeps the 64 coefficients of a block together, as r + 8c, so a pointer to
        // coefficient (0, 0) hands over the whole block. The model dequantises with q itself.
        reference::idct(s, &coef[octaveIndex(shape, br, bc, ch, 0, 0)], q.data());
        // The bounds stop at the image's edge and drop the padding: with h = 13, block row 1
        // writes rows 8 to 12 and leaves out its last three. The cast neither shifts nor clamps,
        // so it relies on the model's samples being in 0 to 255 already.
        for (std::size_t c = 0; c < 8 && 8 * bc + c < shape.w; ++c)
          for (std::size_t r = 0; r < 8 && 8 * br + r < shape.h; ++r)
            out[(8 * br + r) + shape.h * ((8 * bc + c) + shape.w * ch)] = static_cast<std::uint8_t>(s[r + 8 * c]);
      }
  return out;
}
std::vector<std::uint8_t> modelDecode(const Image &shape, const std::vector<double> &coef, const Table &q) {
  return modelDecode(shape, coef, std::vector<Table>{q});
}

enum class Fill { Random, Black, White, Stripes };

// The same seed gives the same pixels on each run, so a failing case can be repeated.
Image makeImage(std::size_t h, std::size_t w, std::size_t c, Fill fill, unsigned seed) {
  Image im{h, w, c, std::vector<std::uint8_t>(h * w * c)};
  std::mt19937 rng(seed);
  for (std::size_t i = 0; i < im.v.size(); ++i) {
    switch (fill) {
      case Fill::Random: im.v[i] = static_cast<std::uint8_t>(rng() & 255); break;
      case Fill::Black: im.v[i] = 0; break;
      case Fill::White: im.v[i] = 255; break;
      // i / h is the column number counted on through the planes, so columns alternate between 0
      // and 255. With an odd width the next plane starts on the opposite value: at w = 521, plane
      // 1 begins with column 521, which is white.
      case Fill::Stripes: im.v[i] = (i / h) % 2 ? 255 : 0; break;
    }
  }
  return im;
}

Table constant(double v) { return Table(64, v); }
// The entries follow r + 8c and are not symmetric, so a table read transposed gives other results:
// ramp(1, 3) has 4 at row 1, column 0 and 25 at row 0, column 1.
Table ramp(double first, double step) {
  Table t(64);
  for (std::size_t k = 0; k < 64; ++k) t[k] = first + step * double(k);
  return t;
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Each kernel's instance; one that cannot run here is skipped, with the reason.
class Codec : public ::testing::TestWithParam<const kernels::Kernel *> {
 protected:
  void SetUp() override { BLOCKDCT_SKIP_UNLESS_RUNS(kernel()); }
  const kernels::Kernel &kernel() const { return *GetParam(); }
};

BLOCKDCT_INSTANTIATE_FOR_EVERY_KERNEL(Codec);

struct EncodeCase {
  const char *name;
  std::size_t h, w, c;
  Fill fill;
  Table q;
};

// Sizes cover exact multiples of 8, cut edges on either side and long runs of tiles; 300 samples
// make 38 tiles. Some tables aim at one rule of the quantiser. With 4 everywhere the divisor is
// 32, so a coefficient of 48 lands on 1.5 and must become 2. ramp(-24, 0.75) passes through
// exactly 0 at entry 32, which exercises division by zero.
std::vector<EncodeCase> encodeCases() {
  return {
      {"1x1", 1, 1, 1, Fill::Random, constant(1)},
      {"8x8", 8, 8, 1, Fill::Random, constant(1)},
      {"odd 13x21", 13, 21, 1, Fill::Random, ramp(1, 3)},
      {"odd 7x9 colour", 7, 9, 3, Fill::Random, ramp(2, 1)},
      {"multiple 32x48 colour", 32, 48, 3, Fill::Random, ramp(1, 1)},
      {"wide 9x300 (chunks)", 9, 300, 1, Fill::Random, ramp(1, 1)},
      {"tall 300x9 (chunks down the columns)", 300, 9, 1, Fill::Random, ramp(3, 2)},
      {"wide 17x521 two channels", 17, 521, 2, Fill::Stripes, constant(1)},
      {"wide 16x300 colour (chunks)", 16, 300, 3, Fill::Random, ramp(1, 1)},
      {"odd 17x43 four channels", 17, 43, 4, Fill::Random, ramp(2, 3)},
      // Interleaved pixels (row-major): whole tiles, the edge's cut ones, runs of tiles.
      {"1x1 two channels", 1, 1, 2, Fill::Random, ramp(1, 1)},
      {"1x1 colour", 1, 1, 3, Fill::Random, constant(1)},
      {"1x1 four channels", 1, 1, 4, Fill::Random, ramp(3, 1)},
      {"8x8 colour, one whole tile", 8, 8, 3, Fill::Random, ramp(1, 2)},
      {"one row 1x37 colour", 1, 37, 3, Fill::Random, ramp(1, 1)},
      {"one column 37x1 four channels", 37, 1, 4, Fill::Random, ramp(2, 1)},
      {"8x15 two channels, a cut tile", 8, 15, 2, Fill::Random, ramp(1, 3)},
      {"wide 8x1000 colour, whole tiles in runs", 8, 1000, 3, Fill::Random, ramp(1, 1)},
      {"wide 16x521 four channels", 16, 521, 4, Fill::Random, constant(2)},
      {"11x261 colour, cut both ways", 11, 261, 3, Fill::Stripes, ramp(1, 2)},
      {"white, all ones", 24, 24, 1, Fill::White, constant(1)},
      {"black, all ones", 5, 30, 1, Fill::Black, constant(1)},
      {"random, all 255", 40, 33, 1, Fill::Random, constant(255)},
      {"random, entries up to 65535", 19, 19, 3, Fill::Random, ramp(65535 - 63 * 1000, 1000)},
      {"random, all 65535", 16, 16, 1, Fill::Random, constant(65535)},
      {"random, 4 everywhere (halves)", 23, 17, 1, Fill::Random, constant(4)},
      // Outside the plug-ins' rules: zero, negative and fractional entries, as int16(round())
      {"zero, negative and fractional entries", 16, 24, 1, Fill::Random, ramp(-24, 0.75)},
      {"tiny entries saturate", 16, 16, 1, Fill::Random, constant(1e-6)},
  };
}

// One model result checks two encodes of the same picture, column-major and row-major. Each output
// is looked up through its own index formula, so a mistake in one layout cannot hide behind the
// other.
TEST_P(Codec, EncodeEqualsTheComposedChainInBothLayouts) {
  for (const EncodeCase &t : encodeCases()) {
    SCOPED_TRACE(t.name);
    const Image im = makeImage(t.h, t.w, t.c, t.fill, static_cast<unsigned>(t.h * 1000 + t.w));
    const std::vector<double> expected = modelEncode(im, t.q);

    // Starting from -1 rather than 0 exposes coefficients that were left unwritten, as many
    // expected values are 0.
    std::vector<std::int16_t> octave(expected.size(), -1);
    // The last argument is the number of tables, here one for all planes.
    encodeImage(kernel(), octave.data(), columnMajorStack(t.h, t.w), im.v.data(), columnMajorImage(t.h, t.w, t.c),
                t.q.data(), 1);
    const std::vector<std::uint8_t> rm = rowMajor(im);
    std::vector<std::int16_t> numpy(expected.size(), -1);
    encodeImage(kernel(), numpy.data(), rowMajorStack(t.h, t.w, t.c), rm.data(), rowMajorImage(t.h, t.w, t.c),
                t.q.data(), 1);

    std::size_t wrong = 0;
    for (std::size_t ch = 0; ch < t.c; ++ch)
      for (std::size_t br = 0; br < tiles(t.h); ++br)
        for (std::size_t bc = 0; bc < tiles(t.w); ++bc)
          for (std::size_t r = 0; r < 8; ++r)
            for (std::size_t c = 0; c < 8; ++c) {
              const double want = expected[octaveIndex(im, br, bc, ch, r, c)];
              const double gotO = octave[octaveIndex(im, br, bc, ch, r, c)];
              const double gotN = numpy[numpyIndex(im, br, bc, ch, r, c)];
              // The counter goes up on each mismatch, because wrong++ is evaluated only when the
              // values differ. The first three are reported in detail and the total is checked
              // after the loops.
              if ((gotO != want || gotN != want) && wrong++ < 3)
                ADD_FAILURE() << "block row " << br << ", column " << bc << ", plane " << ch << ", (" << r << ", " << c
                              << "): model " << want << ", column-major " << gotO << ", row-major " << gotN;
            }
    EXPECT_EQ(wrong, 0u);
  }
}

// A view with negative steps: the image mirrored left to right and upside down, read in
// place, encodes as the mirrored image itself.
TEST_P(Codec, EncodeReadsAnyStepsIncludingNegative) {
  const Image im = makeImage(11, 19, 2, Fill::Random, 7);
  Image mirrored = im;
  // The expected picture is built by copying samples, so the encode of the view below has a
  // reference that uses no negative step.
  for (std::size_t ch = 0; ch < im.c; ++ch)
    for (std::size_t x = 0; x < im.w; ++x)
      for (std::size_t y = 0; y < im.h; ++y)
        mirrored.v[y + im.h * (x + im.w * ch)] = im.at(im.h - 1 - y, im.w - 1 - x, ch);
  const Table q = ramp(1, 2);
  const std::vector<double> expected = modelEncode(mirrored, q);
  ImageLayout view = columnMajorImage(im.h, im.w, im.c);
  // Only the row and column steps change sign. The channel step stays positive, so the planes keep
  // their order.
  view.rowStep = -view.rowStep;
  view.colStep = -view.colStep;
  // With both steps negative, the pointer must start at the last sample of plane 0, index 10 + 11
  // * 18 = 208. From there row and column steps walk back to index 0, and the channel step leads
  // to the last sample of plane 1.
  const std::uint8_t *last = &im.v[(im.h - 1) + im.h * (im.w - 1)];
  std::vector<std::int16_t> got(expected.size());
  encodeImage(kernel(), got.data(), columnMajorStack(im.h, im.w), last, view, q.data(), 1);
  // columnMajorStack has the model's own order, so the vectors compare directly once the integers
  // are widened to double.
  EXPECT_EQ(std::vector<double>(got.begin(), got.end()), expected);
}

struct DecodeCase {
  const char *name;
  std::size_t h, w, c;
  Table q;
  // Coefficient k of the stack (Octave order).
  double (*value)(std::size_t k, std::mt19937 &rng);
};

// Whole numbers from -30 to 30. The cast to int comes before the subtraction, which would
// otherwise wrap in unsigned arithmetic.
double small(std::size_t, std::mt19937 &rng) { return double(int(rng() % 61) - 30); }
// Coefficient 0 of each 64 is the DC, from -1000 to 1000. About seven in eight of the others are 0
// and the rest lie between -4 and 4, so many blocks have few nonzero terms.
double sparseDc(std::size_t k, std::mt19937 &rng) {
  return k % 64 == 0 ? double(int(rng() % 2001) - 1000) : (rng() % 8 == 0 ? double(int(rng() % 9) - 4) : 0);
}
// The ends of the 16-bit range, their neighbours and values around 0. The modulus must match the
// length of the list.
double int16Extremes(std::size_t, std::mt19937 &rng) {
  const double v[] = {-32768, 32767, -32767, 32766, 0, 1, -1};
  return v[rng() % 7];
}
double beyond16Bits(std::size_t, std::mt19937 &rng) {
  // Several of these look harmless after a narrowing: 65544 is 65536 + 8 and would wrap to 8 in 16
  // bits, and 4294967296 is 2^32 and would wrap to 0 in 32. The modulus below must match the 12
  // entries.
  const double v[] = {65544, 40000, 32768, -32769, 4294967296.0, 1e300, -1e300, kNaN, 7.9, -7.9, 0.5, 2147483648.0};
  // Two draws in three come from the list and the rest are whole numbers from -10 to 10, so
  // extreme and ordinary coefficients share a block. These values suit only the double input, as
  // many do not fit in 16 bits.
  return rng() % 3 ? v[rng() % 12] : double(int(rng() % 21) - 10);
}

// The generators used here yield whole numbers within 16 bits, which the test needs because it
// copies them into int16 stacks. A new case must keep to that.
std::vector<DecodeCase> decodeCases() {
  return {
      {"1x1", 1, 1, 1, constant(1), small},
      {"odd 13x21", 13, 21, 1, ramp(1, 3), small},
      {"odd 7x9 colour", 7, 9, 3, ramp(2, 1), sparseDc},
      {"multiple 32x48 colour", 32, 48, 3, constant(1), small},
      {"wide 9x300 (chunks)", 9, 300, 1, constant(16), sparseDc},
      {"tall 300x9 (chunks down the columns)", 300, 9, 2, ramp(1, 2), small},
      {"wide 9x300 colour (chunks)", 9, 300, 3, ramp(1, 1), small},
      {"odd 17x43 four channels", 17, 43, 4, constant(3), int16Extremes},
      {"1x1 two channels", 1, 1, 2, constant(1), small},
      {"1x1 colour", 1, 1, 3, ramp(1, 1), small},
      {"1x1 four channels", 1, 1, 4, constant(2), sparseDc},
      {"8x8 colour, one whole tile", 8, 8, 3, ramp(1, 2), small},
      {"one row 1x37 colour", 1, 37, 3, constant(1), small},
      {"one column 37x1 four channels", 37, 1, 4, ramp(2, 1), small},
      {"8x15 two channels, a cut tile", 8, 15, 2, constant(5), sparseDc},
      {"wide 8x1000 colour, whole tiles in runs", 8, 1000, 3, ramp(1, 1), small},
      {"wide 16x521 four channels", 16, 521, 4, constant(2), small},
      {"11x261 colour, cut both ways", 11, 261, 3, ramp(1, 2), int16Extremes},
      {"all 255", 40, 33, 1, constant(255), small},
      {"entries up to 65535", 19, 19, 2, ramp(65535 - 63 * 1000, 1000), small},
      {"int16 extremes", 24, 17, 1, ramp(1, 1), int16Extremes},
      {"int16 extremes, large table", 16, 16, 1, constant(65535), int16Extremes},
  };
}

TEST_P(Codec, DecodeEqualsTheComposedChainInBothLayouts) {
  for (const DecodeCase &t : decodeCases()) {
    SCOPED_TRACE(t.name);
    const Image shape{t.h, t.w, t.c, {}};
    std::mt19937 rng(static_cast<unsigned>(t.h * 31 + t.w));
    std::vector<double> coef(tiles(t.h) * tiles(t.w) * t.c * 64);
    // Values are drawn in stack order, k rising, so the seed fixes each coefficient and sparseDc
    // finds the DC terms at multiples of 64.
    for (std::size_t k = 0; k < coef.size(); ++k) coef[k] = t.value(k, rng);
    const std::vector<std::uint8_t> expected = modelDecode(shape, coef, t.q);

    std::vector<std::int16_t> octave16(coef.begin(), coef.end());
    std::vector<std::int16_t> numpy16(coef.size());
    // The same coefficients are moved to NumPy's order, so both decodes must give the same picture
    // and share one expected result.
    for (std::size_t ch = 0; ch < t.c; ++ch)
      for (std::size_t br = 0; br < tiles(t.h); ++br)
        for (std::size_t bc = 0; bc < tiles(t.w); ++bc)
          for (std::size_t r = 0; r < 8; ++r)
            for (std::size_t c = 0; c < 8; ++c)
              numpy16[numpyIndex(shape, br, bc, ch, r, c)] = octave16[octaveIndex(shape, br, bc, ch, r, c)];

    // The output starts at 7 so that samples the decoder leaves out show up wherever the model has
    // another value.
    std::vector<std::uint8_t> gotOctave(expected.size(), 7), gotNumpy(expected.size(), 7);
    decodeImage(kernel(), gotOctave.data(), columnMajorImage(t.h, t.w, t.c), octave16.data(),
                columnMajorStack(t.h, t.w), t.q.data(), 1);
    decodeImage(kernel(), gotNumpy.data(), rowMajorImage(t.h, t.w, t.c), numpy16.data(), rowMajorStack(t.h, t.w, t.c),
                t.q.data(), 1);
    EXPECT_EQ(gotOctave, expected) << "int16, column-major";
    // The model's picture is column-major. Wrapping it in an Image lets rowMajor reorder it for
    // the second comparison.
    Image back{t.h, t.w, t.c, expected};
    EXPECT_EQ(gotNumpy, rowMajor(back)) << "int16, row-major";
  }
}

// Double coefficients go in as they are: values beyond 16 bits, fractions and NaN take
// the inverse transform's own conversion, as the model has it.
TEST_P(Codec, DecodeOfDoublesTakesEveryValueAsTheTransformDoes) {
  // The last case holds values that would fit in 16 bits, so the double input is also run on the
  // range that the int16 input takes.
  const DecodeCase cases[] = {
      {"beyond 16 bits, NaN, fractions", 21, 30, 2, ramp(1, 1), beyond16Bits},
      {"beyond 16 bits, colour (chunks)", 17, 270, 3, ramp(1, 1), beyond16Bits},
      {"beyond 16 bits, large table", 16, 9, 1, constant(65535), beyond16Bits},
      {"int16 extremes", 8, 64, 1, constant(3), int16Extremes},
  };
  for (const DecodeCase &t : cases) {
    SCOPED_TRACE(t.name);
    const Image shape{t.h, t.w, t.c, {}};
    std::mt19937 rng(static_cast<unsigned>(t.h * 7 + t.w));
    std::vector<double> coef(tiles(t.h) * tiles(t.w) * t.c * 64);
    for (std::size_t k = 0; k < coef.size(); ++k) coef[k] = t.value(k, rng);
    const std::vector<std::uint8_t> expected = modelDecode(shape, coef, t.q);
    std::vector<std::uint8_t> got(expected.size(), 7);
    decodeImage(kernel(), got.data(), columnMajorImage(t.h, t.w, t.c), coef.data(), columnMajorStack(t.h, t.w),
                t.q.data(), 1);
    EXPECT_EQ(got, expected);
  }
}

// A table per plane: plane ch is quantised and dequantised with table ch, in both layouts.
TEST_P(Codec, EachPlaneTakesItsOwnTable) {
  // The tables differ widely, so quantising a plane with another plane's table changes its
  // coefficients. No case may have more channels than there are tables here, because the first t.c
  // of them are taken below.
  const std::vector<Table> all = {ramp(1, 1), constant(7), ramp(65535 - 63 * 1000, 1000), ramp(3, 2)};
  const struct { std::size_t h, w, c; } cases[] = {{13, 27, 3}, {8, 8, 2}, {16, 300, 3}, {9, 41, 4}, {1, 1, 3}};
  for (const auto &t : cases) {
    const std::string name = std::to_string(t.h) + "x" + std::to_string(t.w) + "x" + std::to_string(t.c);
    SCOPED_TRACE(name);
    const std::vector<Table> tables(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(t.c));
    const Image im = makeImage(t.h, t.w, t.c, Fill::Random, static_cast<unsigned>(11 + t.w));
    const std::vector<double> expected = modelEncode(im, tables);
    // The library takes the tables end to end in plane order, 64 entries each, so the table of
    // plane 2 starts at entry 128.
    Table packed;
    for (const Table &q : tables) packed.insert(packed.end(), q.begin(), q.end());

    std::vector<std::int16_t> octave(expected.size(), -1);
    encodeImage(kernel(), octave.data(), columnMajorStack(im.h, im.w), im.v.data(), columnMajorImage(im.h, im.w, im.c),
                packed.data(), t.c);
    EXPECT_EQ(std::vector<double>(octave.begin(), octave.end()), expected) << "encode, column-major";
    std::vector<std::int16_t> numpy(expected.size(), -1);
    const std::vector<std::uint8_t> rm = rowMajor(im);
    encodeImage(kernel(), numpy.data(), rowMajorStack(im.h, im.w, im.c), rm.data(), rowMajorImage(im.h, im.w, im.c),
                packed.data(), t.c);
    // A comparison adds 1 when it fails, so wrong counts the mismatches. Both sides use the same
    // row k % 8 and column k / 8, each through its own formula.
    std::size_t wrong = 0;
    for (std::size_t ch = 0; ch < im.c; ++ch)
      for (std::size_t br = 0; br < tiles(im.h); ++br)
        for (std::size_t bc = 0; bc < tiles(im.w); ++bc)
          for (std::size_t k = 0; k < 64; ++k)
            wrong +=
                numpy[numpyIndex(im, br, bc, ch, k % 8, k / 8)] != expected[octaveIndex(im, br, bc, ch, k % 8, k / 8)];
    EXPECT_EQ(wrong, 0u) << "encode, row-major";

    const std::vector<std::uint8_t> back = modelDecode(im, expected, tables);
    std::vector<std::uint8_t> got(back.size(), 7);
    // The decoders read what the encoders wrote, not the model's coefficients. The expectations
    // above do not stop the test, so a wrong encode can also appear here as a failed decode.
    decodeImage(kernel(), got.data(), columnMajorImage(im.h, im.w, im.c), octave.data(), columnMajorStack(im.h, im.w),
                packed.data(), t.c);
    EXPECT_EQ(got, back) << "decode, column-major";
    std::vector<std::uint8_t> gotRm(back.size(), 7);
    decodeImage(kernel(), gotRm.data(), rowMajorImage(im.h, im.w, im.c), numpy.data(), rowMajorStack(im.h, im.w, im.c),
                packed.data(), t.c);
    EXPECT_EQ(gotRm, rowMajor(Image{im.h, im.w, im.c, back})) << "decode, row-major";
  }
}

// Row-major views of pixels in a buffer: rows, pixels and channels in either direction,
// with gaps between pixels or rows, against stacks in NumPy's order or with the channels
// outermost. The views whose pixels hold their channels side by side take the
// interleaved path, the others the plane path, and both give the samples the view
// addresses, read or written, and touch no other byte.
struct ViewCase {
  const char *name;
  std::size_t h, w, c;
  bool rowsReversed, pixelsReversed, channelsReversed;
  // A pixelStep above c leaves unused bytes between pixels, and rowGap leaves some after each row.
  // Below c, neighbouring pixels would overlap.
  std::size_t pixelStep, rowGap;  // pixelStep >= c
};

struct View {
  ImageLayout layout;
  std::size_t span;
  std::ptrdiff_t origin;  // of sample (0, 0, 0) in the buffer
  // The sum is signed because steps may be negative. It returns to an unsigned index only at the
  // end, where the origin has brought it within 0 to span - 1.
  std::size_t at(std::size_t y, std::size_t x, std::size_t ch) const {
    return static_cast<std::size_t>(origin + static_cast<std::ptrdiff_t>(y) * layout.rowStep +
                                    static_cast<std::ptrdiff_t>(x) * layout.colStep +
                                    static_cast<std::ptrdiff_t>(ch) * layout.channelStep);
  }
};

View viewOf(const ViewCase &t) {
  const std::ptrdiff_t pixel = static_cast<std::ptrdiff_t>(t.pixelStep);
  // 70 pixels of 3 bytes with a gap of 5 make rows 215 bytes apart. The span counts the gap after
  // the last row too, so writes into it are seen.
  const std::ptrdiff_t row = pixel * static_cast<std::ptrdiff_t>(t.w) + static_cast<std::ptrdiff_t>(t.rowGap);
  View v{{t.h, t.w, t.c, t.rowsReversed ? -row : row, t.pixelsReversed ? -pixel : pixel, t.channelsReversed ? -1 : 1},
         static_cast<std::size_t>(row) * t.h,
         0};
  // Each reversed direction moves the origin to that direction's far end, so its negative step
  // stays in the buffer. For 9 x 33 x 2 with everything reversed the origin is 66 * 8 + 2 * 32 + 1
  // = 593, the last of 594 bytes, and sample (8, 32, 1) is at 0.
  v.origin = (t.rowsReversed ? row * static_cast<std::ptrdiff_t>(t.h - 1) : 0) +
             (t.pixelsReversed ? pixel * static_cast<std::ptrdiff_t>(t.w - 1) : 0) +
             (t.channelsReversed ? static_cast<std::ptrdiff_t>(t.c - 1) : 0);
  return v;
}

// NumPy's (rows, cols, C, 8, 8) order, and (C, rows, cols, 8, 8).
std::size_t channelsOutermost(const Image &im, std::size_t br, std::size_t bc, std::size_t ch, std::size_t r,
                              std::size_t c) {
  return ((ch * tiles(im.h) + br) * tiles(im.w) + bc) * 64 + 8 * r + c;
}
// NumPy's order with each block transposed, which the interleaved path does not take.
std::size_t blocksTransposed(const Image &im, std::size_t br, std::size_t bc, std::size_t ch, std::size_t r,
                             std::size_t c) {
  return numpyIndex(im, br, bc, ch, c, r);
}
// Must describe the same order as channelsOutermost, since the test writes through one and reads
// through the other. A 19 x 45 image has 3 x 6 tiles, so block rows are 64 * 6 = 384 coefficients
// apart and planes 64 * 18 = 1152.
StackLayout channelsOutermostStack(std::size_t h, std::size_t w) {
  const std::ptrdiff_t cols = static_cast<std::ptrdiff_t>(tiles(w)),
                       blocks = cols * static_cast<std::ptrdiff_t>(tiles(h));
  return {64 * cols, 64, 64 * blocks, 8, 1};
}

// The layout is passed by value, so the caller's copy is unchanged. Swapping the two steps within
// a block puts coefficient (r, c) where (c, r) was, which is what blocksTransposed computes.
StackLayout transposedBlocks(StackLayout s) {
  std::swap(s.rowStep, s.colStep);
  return s;
}

TEST_P(Codec, ViewsOfPixelsInEitherDirectionAndWithGaps) {
  const ViewCase cases[] = {
      {"colour", 19, 45, 3, false, false, false, 3, 0},
      {"colour, rows reversed", 19, 45, 3, true, false, false, 3, 0},
      {"colour, gaps between rows", 11, 70, 3, false, false, false, 3, 5},
      {"colour, pixels reversed", 19, 45, 3, false, true, false, 3, 0},
      {"colour, channels reversed", 19, 45, 3, false, false, true, 3, 0},
      {"colour in four-byte pixels", 13, 30, 3, false, false, false, 4, 0},
      {"two channels, everything reversed", 9, 33, 2, true, true, true, 2, 0},
      {"two channels, rows reversed, gaps", 17, 16, 2, true, false, false, 2, 3},
      {"four channels, rows reversed", 10, 27, 4, true, false, false, 4, 0},
      {"four channels, pixels reversed", 8, 24, 4, false, true, false, 4, 0},
      {"five channels", 9, 18, 5, false, false, false, 5, 0},
      {"grey, rows reversed", 12, 20, 1, true, false, false, 1, 0},
  };
  const Table q = ramp(1, 1);
  for (const ViewCase &t : cases) {
    SCOPED_TRACE(t.name);
    const View view = viewOf(t);
    // Gap bytes are random as well, so an encoder that reads them instead of samples gives
    // different coefficients.
    std::vector<std::uint8_t> buffer(view.span);
    std::mt19937 rng(static_cast<unsigned>(t.h * 100 + t.w));
    for (auto &b : buffer) b = static_cast<std::uint8_t>(rng() & 255);
    Image im{t.h, t.w, t.c, std::vector<std::uint8_t>(t.h * t.w * t.c)};
    // The picture the view shows is gathered through View::at, so the model sees plain
    // column-major samples whatever the direction of the steps.
    for (std::size_t ch = 0; ch < t.c; ++ch)
      for (std::size_t x = 0; x < t.w; ++x)
        for (std::size_t y = 0; y < t.h; ++y) im.v[y + t.h * (x + t.w * ch)] = buffer[view.at(y, x, ch)];
    const std::vector<double> expected = modelEncode(im, q);
    const std::vector<std::uint8_t> back = modelDecode(im, expected, q);

    // Each entry pairs a layout for the library with the index formula for the check. The two must
    // describe the same order, or correct output would count as wrong.
    const struct {
      const char *name;
      StackLayout layout;
      std::size_t (*index)(const Image &, std::size_t, std::size_t, std::size_t, std::size_t, std::size_t);
    } stacks[] = {{"NumPy's stack", rowMajorStack(t.h, t.w, t.c), numpyIndex},
                  {"channels outermost", channelsOutermostStack(t.h, t.w), channelsOutermost},
                  {"blocks transposed", transposedBlocks(rowMajorStack(t.h, t.w, t.c)), blocksTransposed}};
    for (const auto &stack : stacks) {
      SCOPED_TRACE(stack.name);
      std::vector<std::int16_t> coef(expected.size(), -1);
      // The pointer goes to sample (0, 0, 0), which lies inside the buffer or at its end when a
      // direction is reversed.
      encodeImage(kernel(), coef.data(), stack.layout, buffer.data() + view.origin, view.layout, q.data(), 1);
      std::size_t wrong = 0;
      for (std::size_t ch = 0; ch < t.c; ++ch)
        for (std::size_t br = 0; br < tiles(t.h); ++br)
          for (std::size_t bc = 0; bc < tiles(t.w); ++bc)
            for (std::size_t k = 0; k < 64; ++k)
              wrong += coef[stack.index(im, br, bc, ch, k / 8, k % 8)] !=
                       expected[octaveIndex(im, br, bc, ch, k / 8, k % 8)];
      EXPECT_EQ(wrong, 0u) << "encode";

      // Decoded into the view of a buffer of canaries: the view's samples are the model's,
      // every other byte keeps its canary.
      std::vector<std::uint8_t> out(view.span, 7), want(view.span, 7);
      for (std::size_t ch = 0; ch < t.c; ++ch)
        for (std::size_t x = 0; x < t.w; ++x)
          for (std::size_t y = 0; y < t.h; ++y) want[view.at(y, x, ch)] = back[y + t.h * (x + t.w * ch)];
      decodeImage(kernel(), out.data() + view.origin, view.layout, coef.data(), stack.layout, q.data(), 1);
      EXPECT_EQ(out, want) << "decode";
    }
  }
}

// An image without samples reads and writes nothing, however long its other side: the
// layouts of such images are computed without overflow (UBSan checks).
TEST_P(Codec, AnEmptyImageTouchesNothing) {
  const double q[64] = {1};
  // 2^60 where std::size_t has 64 bits. A side that long has 2^57 tiles, and 64 coefficients for
  // each make 2^63, one more than a signed 64-bit step can hold.
  const std::size_t huge = std::size_t{1} << (sizeof(std::size_t) * 8 - 4);
  for (const ImageLayout &l :
       {columnMajorImage(0, 5, 1), columnMajorImage(5, 0, 3), rowMajorImage(0, 0, 1), columnMajorImage(huge, 0, 1),
        columnMajorImage(0, huge, 3), rowMajorImage(huge, 0, 2), rowMajorImage(0, huge, huge)}) {
    for (const StackLayout &s : {columnMajorStack(l.height, l.width), rowMajorStack(l.height, l.width, l.channels)}) {
      // The null pointers make a read or write of a sample or coefficient likely to crash, and
      // finishing the loops is the whole check. In the decode, the cast tells which coefficient
      // type is meant, as a bare nullptr would not.
      encodeImage(kernel(), nullptr, s, nullptr, l, q, 1);
      decodeImage(kernel(), nullptr, l, static_cast<const std::int16_t *>(nullptr), s, q, 1);
    }
  }
  SUCCEED();
}

}  // namespace
}  // namespace blockdct::testing
