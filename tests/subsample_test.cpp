// Chroma subsampling and recompression against a model written out here from their
// statement: the 2x1 and 2x2 means rounded half up with the last row and column repeated,
// upsampling by repetition and a crop, and each plane coded by the reference model's
// transforms with its own padding; recompression against that model's decode followed by
// its encode. Images and stacks are read and written through each host's own index
// formulas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "codec.h"
#include "recompress.h"
#include "reference_transforms.h"
#include "subsample.h"

namespace blockdct::testing {
namespace {

using Table = std::vector<double>;  // 64 entries, row r and column c at r + 8c

std::size_t tiles(std::size_t n) { return (n + 7) / 8; }

// One plane of samples, by (y, x).
struct Plane {
  std::size_t h = 0, w = 0;
  std::vector<std::uint8_t> v;  // y * w + x
  std::uint8_t at(std::size_t y, std::size_t x) const { return v[y * w + x]; }
};

// A plane's blocks of coefficients, by (br, bc) and r + 8c.
struct Coefs {
  std::size_t rows = 0, cols = 0;
  std::vector<std::int16_t> v;
  std::int16_t &at(std::size_t br, std::size_t bc, std::size_t k) { return v[(br * cols + bc) * 64 + k]; }
  std::int16_t at(std::size_t br, std::size_t bc, std::size_t k) const { return v[(br * cols + bc) * 64 + k]; }
};

const char *name(Subsampling s) {
  return s == Subsampling::none ? "4:4:4" : s == Subsampling::horizontal ? "4:2:2" : "4:2:0";
}

// The statement's downsampling: sample (i, j) the rounded mean of its group.
Plane modelDown(const Plane &in, Subsampling s) {
  if (s == Subsampling::none) return in;
  const bool both = s == Subsampling::both;
  Plane out;
  out.h = both ? (in.h + 1) / 2 : in.h;
  out.w = (in.w + 1) / 2;
  out.v.resize(out.h * out.w);
  for (std::size_t i = 0; i < out.h; ++i)
    for (std::size_t j = 0; j < out.w; ++j) {
      const std::size_t x0 = 2 * j, x1 = 2 * j + 1 < in.w ? 2 * j + 1 : 2 * j;
      if (!both) {
        out.v[i * out.w + j] = static_cast<std::uint8_t>((in.at(i, x0) + in.at(i, x1) + 1) >> 1);
      } else {
        const std::size_t y0 = 2 * i, y1 = 2 * i + 1 < in.h ? 2 * i + 1 : 2 * i;
        const int sum = in.at(y0, x0) + in.at(y0, x1) + in.at(y1, x0) + in.at(y1, x1);
        out.v[i * out.w + j] = static_cast<std::uint8_t>((sum + 2) >> 2);
      }
    }
  return out;
}

// The statement's upsampling: each sample repeated into its group, cropped to h x w.
Plane modelUp(const Plane &in, Subsampling s, std::size_t h, std::size_t w) {
  Plane out{h, w, std::vector<std::uint8_t>(h * w)};
  for (std::size_t y = 0; y < h; ++y)
    for (std::size_t x = 0; x < w; ++x)
      out.v[y * w + x] = s == Subsampling::none         ? in.at(y, x)
                         : s == Subsampling::horizontal ? in.at(y, x / 2)
                                                        : in.at(y / 2, x / 2);
  return out;
}

// A plane encoded by the reference model: padded by its last row and column, less 128,
// transformed, divided by 8q and rounded half away from zero.
Coefs modelEncode(const Plane &p, const Table &q) {
  Coefs out{tiles(p.h), tiles(p.w), {}};
  out.v.resize(out.rows * out.cols * 64);
  for (std::size_t br = 0; br < out.rows; ++br)
    for (std::size_t bc = 0; bc < out.cols; ++bc) {
      double block[64], y[64];
      for (std::size_t c = 0; c < 8; ++c)
        for (std::size_t r = 0; r < 8; ++r)
          block[r + 8 * c] = double(p.at(std::min(8 * br + r, p.h - 1), std::min(8 * bc + c, p.w - 1))) - 128;
      reference::fdct(y, block);
      for (std::size_t k = 0; k < 64; ++k)
        out.at(br, bc, k) =
            static_cast<std::int16_t>(std::max(-32768.0, std::min(32767.0, std::round(y[k] / (8 * q[k])))));
    }
  return out;
}

// The reference model's inverse of each block, cropped to h x w.
Plane modelDecode(const Coefs &in, const Table &q, std::size_t h, std::size_t w) {
  Plane out{h, w, std::vector<std::uint8_t>(h * w)};
  for (std::size_t br = 0; br < in.rows; ++br)
    for (std::size_t bc = 0; bc < in.cols; ++bc) {
      double coef[64], s[64];
      for (std::size_t k = 0; k < 64; ++k) coef[k] = in.at(br, bc, k);
      reference::idct(s, coef, q.data());
      for (std::size_t c = 0; c < 8 && 8 * bc + c < w; ++c)
        for (std::size_t r = 0; r < 8 && 8 * br + r < h; ++r)
          out.v[(8 * br + r) * w + 8 * bc + c] = static_cast<std::uint8_t>(s[r + 8 * c]);
    }
  return out;
}

// Each host's arrays, indexed by its own formulas: Octave's H x W x C image and its
// 8x8xN stack per plane (block br + rows * bc, element r + 8c); NumPy's (H, W, C) image and
// its (rows, cols, 8, 8) array per plane (element 8r + c).
std::vector<std::uint8_t> toColumnMajor(const std::vector<Plane> &planes) {
  const std::size_t h = planes[0].h, w = planes[0].w;
  std::vector<std::uint8_t> out(h * w * planes.size());
  for (std::size_t ch = 0; ch < planes.size(); ++ch)
    for (std::size_t x = 0; x < w; ++x)
      for (std::size_t y = 0; y < h; ++y) out[y + h * (x + w * ch)] = planes[ch].at(y, x);
  return out;
}
std::vector<std::uint8_t> toRowMajor(const std::vector<Plane> &planes) {
  const std::size_t h = planes[0].h, w = planes[0].w, c = planes.size();
  std::vector<std::uint8_t> out(h * w * c);
  for (std::size_t ch = 0; ch < c; ++ch)
    for (std::size_t y = 0; y < h; ++y)
      for (std::size_t x = 0; x < w; ++x) out[(y * w + x) * c + ch] = planes[ch].at(y, x);
  return out;
}
std::size_t octaveIndex(const Coefs &k, std::size_t br, std::size_t bc, std::size_t e) {
  return (br + k.rows * bc) * 64 + e;
}
std::size_t numpyIndex(const Coefs &k, std::size_t br, std::size_t bc, std::size_t e) {
  return (br * k.cols + bc) * 64 + 8 * (e % 8) + e / 8;
}

struct Hosts {
  std::vector<std::int16_t> octave, numpy;
};

Hosts toHosts(const Coefs &k) {
  Hosts out{std::vector<std::int16_t>(k.v.size()), std::vector<std::int16_t>(k.v.size())};
  for (std::size_t br = 0; br < k.rows; ++br)
    for (std::size_t bc = 0; bc < k.cols; ++bc)
      for (std::size_t e = 0; e < 64; ++e) {
        out.octave[octaveIndex(k, br, bc, e)] = k.at(br, bc, e);
        out.numpy[numpyIndex(k, br, bc, e)] = k.at(br, bc, e);
      }
  return out;
}

// Differences between a model's blocks and a host's stack, the first few reported.
std::size_t compare(const Coefs &want, const std::vector<std::int16_t> &got, bool octave, const std::string &what) {
  std::size_t wrong = 0;
  for (std::size_t br = 0; br < want.rows; ++br)
    for (std::size_t bc = 0; bc < want.cols; ++bc)
      for (std::size_t e = 0; e < 64; ++e) {
        const std::int16_t g = got[octave ? octaveIndex(want, br, bc, e) : numpyIndex(want, br, bc, e)];
        if (g != want.at(br, bc, e) && wrong++ < 3)
          ADD_FAILURE() << what << (octave ? ", column-major" : ", row-major") << ": block (" << br << ", " << bc
                        << "), element (" << e % 8 << ", " << e / 8 << "): model " << want.at(br, bc, e) << ", got "
                        << g;
      }
  return wrong;
}

Plane randomPlane(std::size_t h, std::size_t w, std::mt19937 &rng) {
  Plane p{h, w, std::vector<std::uint8_t>(h * w)};
  // Smooth with noise, so that the coefficients at ordinary tables are not all zero.
  const std::size_t base = rng() % 256, slope = rng() % 5;
  for (std::size_t y = 0; y < h; ++y)
    for (std::size_t x = 0; x < w; ++x)
      p.v[y * w + x] = static_cast<std::uint8_t>((base + slope * (x + y) + rng() % 40) % 256);
  return p;
}

Table randomTable(std::mt19937 &rng) {
  Table t(64);
  const std::size_t scale = 1 + rng() % 40;
  for (double &v : t) v = double(1 + rng() % scale);
  return t;
}

// Odd and even sizes, every edge case of a group: 1 x 1, 1 x N, N x 1, one row or column
// past a block, several block rows; and rows wider, or columns taller, than the library's
// pieces of 32 blocks, for the image and for its chroma, one sample wide or tall among them.
const std::size_t kSizes[][2] = {{1, 1},  {1, 2},   {2, 1},   {1, 17},  {17, 1},  {2, 2},   {3, 3},
                                 {7, 9},  {8, 8},   {15, 17}, {16, 16}, {17, 16}, {16, 33}, {33, 47},
                                 {40, 3}, {64, 65}, {3, 257}, {9, 531}, {531, 9}, {1, 513}, {513, 1}};
const Subsampling kAll[] = {Subsampling::none, Subsampling::horizontal, Subsampling::both};

TEST(Subsample, PlaneSizes) {
  struct Case {
    std::size_t h, w;
    Subsampling s;
    std::size_t plane, wantH, wantW;
  } cases[] = {
      {7, 9, Subsampling::none, 1, 7, 9},
      {7, 9, Subsampling::horizontal, 0, 7, 9},
      {7, 9, Subsampling::horizontal, 1, 7, 5},
      {7, 9, Subsampling::both, 2, 4, 5},
      {8, 8, Subsampling::both, 1, 4, 4},
      {1, 1, Subsampling::both, 1, 1, 1},
      {0, 5, Subsampling::both, 2, 0, 3},
      {1, 0, Subsampling::horizontal, 1, 1, 0},
      {SIZE_MAX, SIZE_MAX, Subsampling::both, 1, SIZE_MAX / 2 + 1, SIZE_MAX / 2 + 1},
  };
  for (const Case &c : cases) {
    const PlaneSize got = subsampledPlane(c.h, c.w, c.s, c.plane);
    EXPECT_TRUE(got.height == c.wantH && got.width == c.wantW)
        << c.h << " x " << c.w << " " << name(c.s) << " plane " << c.plane << ": " << got.height << " x " << got.width
        << ", not " << c.wantH << " x " << c.wantW;
  }
}

// Encode and decode of three planes at every subsampling, one table or three, in both
// layouts, against the model.
TEST(Subsample, EncodeAndDecodeEqualTheModel) {
  std::mt19937 rng(33);
  for (const auto &size : kSizes)
    for (Subsampling s : kAll)
      for (std::size_t tableCount : {std::size_t{1}, std::size_t{3}}) {
        const std::size_t h = size[0], w = size[1];
        const std::string what = std::to_string(h) + " x " + std::to_string(w) + " " + name(s) + ", " +
                                 std::to_string(tableCount) + " table(s)";
        std::vector<Plane> image;
        for (int p = 0; p < 3; ++p) image.push_back(randomPlane(h, w, rng));
        std::vector<Table> tables;
        std::vector<double> flat;
        for (std::size_t t = 0; t < tableCount; ++t) {
          tables.push_back(randomTable(rng));
          flat.insert(flat.end(), tables.back().begin(), tables.back().end());
        }
        const std::vector<std::uint8_t> cm = toColumnMajor(image), rm = toRowMajor(image);

        Coefs want[3];
        std::vector<std::int16_t> octave[3], numpy[3];
        StackLayout octaveStacks[3], numpyStacks[3];
        std::vector<Plane> wantBack;
        for (std::size_t p = 0; p < 3; ++p) {
          const Table &q = tables[tableCount == 1 ? 0 : p];
          const Plane down = modelDown(image[p], p == 0 ? Subsampling::none : s);
          want[p] = modelEncode(down, q);
          wantBack.push_back(modelUp(modelDecode(want[p], q, down.h, down.w), p == 0 ? Subsampling::none : s, h, w));
          const PlaneSize ps = subsampledPlane(h, w, s, p);
          ASSERT_TRUE(ps.height == down.h && ps.width == down.w) << what;
          octave[p].assign(want[p].v.size(), -1);
          numpy[p].assign(want[p].v.size(), -1);
          octaveStacks[p] = columnMajorStack(ps.height, ps.width);
          numpyStacks[p] = rowMajorStack(ps.height, ps.width, 1);
        }
        std::int16_t *octavePtr[3] = {octave[0].data(), octave[1].data(), octave[2].data()};
        std::int16_t *numpyPtr[3] = {numpy[0].data(), numpy[1].data(), numpy[2].data()};
        encodeSubsampled(octavePtr, octaveStacks, cm.data(), columnMajorImage(h, w, 3), s, flat.data(), tableCount);
        encodeSubsampled(numpyPtr, numpyStacks, rm.data(), rowMajorImage(h, w, 3), s, flat.data(), tableCount);
        std::size_t wrong = 0;
        for (std::size_t p = 0; p < 3; ++p) {
          wrong += compare(want[p], octave[p], true, what + ", plane " + std::to_string(p));
          wrong += compare(want[p], numpy[p], false, what + ", plane " + std::to_string(p));
        }
        ASSERT_EQ(wrong, 0u) << what;

        // Back from the model's own coefficients.
        const std::vector<std::uint8_t> wantCm = toColumnMajor(wantBack), wantRm = toRowMajor(wantBack);
        std::vector<std::uint8_t> gotCm(cm.size(), 7), gotRm(rm.size(), 7);
        const std::int16_t *octaveIn[3], *numpyIn[3];
        Hosts hosts[3];
        for (std::size_t p = 0; p < 3; ++p) {
          hosts[p] = toHosts(want[p]);
          octaveIn[p] = hosts[p].octave.data();
          numpyIn[p] = hosts[p].numpy.data();
        }
        decodeSubsampled(gotCm.data(), columnMajorImage(h, w, 3), octaveIn, octaveStacks, s, flat.data(), tableCount);
        decodeSubsampled(gotRm.data(), rowMajorImage(h, w, 3), numpyIn, numpyStacks, s, flat.data(), tableCount);
        ASSERT_EQ(gotCm, wantCm) << what << ", decoded column-major";
        ASSERT_EQ(gotRm, wantRm) << what << ", decoded row-major";
      }
}

// An h x w x 3 image stored by `layout` from element `first` of a buffer of `bytes`, the
// bytes outside it `fill`.
std::vector<std::uint8_t> toLayout(const std::vector<Plane> &planes, const ImageLayout &layout, std::ptrdiff_t first,
                                   std::size_t bytes, std::uint8_t fill) {
  std::vector<std::uint8_t> out(bytes, fill);
  for (std::size_t ch = 0; ch < planes.size(); ++ch)
    for (std::size_t y = 0; y < layout.height; ++y)
      for (std::size_t x = 0; x < layout.width; ++x)
        out[static_cast<std::size_t>(first + std::ptrdiff_t(y) * layout.rowStep + std::ptrdiff_t(x) * layout.colStep +
                                     std::ptrdiff_t(ch) * layout.channelStep)] = planes[ch].at(y, x);
  return out;
}

// Layouts of neither host, each through its own steps: planes one after another (a unit
// column step), pixels of four bytes whose fourth no call may touch, rows bottom up (a
// negative row step), pixels interleaved column by column (a row step of 3) and columns
// right to left.
TEST(Subsample, OtherLayoutsEqualTheModel) {
  const char *const names[] = {"planes one after another", "pixels of four bytes", "rows bottom up",
                               "interleaved column by column", "columns right to left"};
  std::mt19937 rng(4);
  for (const auto &size : kSizes)
    for (Subsampling s : {Subsampling::horizontal, Subsampling::both})
      for (std::size_t shape = 0; shape < 5; ++shape) {
        const std::size_t h = size[0], w = size[1];
        const std::ptrdiff_t H = std::ptrdiff_t(h), W = std::ptrdiff_t(w);
        const ImageLayout layouts[] = {{h, w, 3, W, 1, H * W},
                                       {h, w, 3, 4 * W, 4, 1},
                                       {h, w, 3, -3 * W, 3, 1},
                                       {h, w, 3, 3, 3 * H, 1},
                                       {h, w, 3, 1, -H, H * W}};
        const std::ptrdiff_t firsts[] = {0, 0, 3 * W * (H - 1), 0, H * (W - 1)};
        const ImageLayout &layout = layouts[shape];
        const std::size_t bytes = (shape == 1 ? 4 : 3) * h * w;
        const std::string what = std::to_string(h) + " x " + std::to_string(w) + " " + name(s) + ", " + names[shape];

        std::vector<Plane> image;
        for (int p = 0; p < 3; ++p) image.push_back(randomPlane(h, w, rng));
        const Table q = randomTable(rng);
        Coefs want[3];
        std::vector<std::int16_t> got[3];
        StackLayout stacks[3];
        std::int16_t *ptr[3];
        Hosts hosts[3];
        const std::int16_t *in[3];
        std::vector<Plane> wantBack;
        for (std::size_t p = 0; p < 3; ++p) {
          const Plane down = modelDown(image[p], p == 0 ? Subsampling::none : s);
          want[p] = modelEncode(down, q);
          wantBack.push_back(modelUp(modelDecode(want[p], q, down.h, down.w), p == 0 ? Subsampling::none : s, h, w));
          got[p].assign(want[p].v.size(), -1);
          stacks[p] = rowMajorStack(down.h, down.w, 1);
          ptr[p] = got[p].data();
          hosts[p] = toHosts(want[p]);
          in[p] = hosts[p].numpy.data();
        }
        const std::vector<std::uint8_t> samples = toLayout(image, layout, firsts[shape], bytes, 201);
        encodeSubsampled(ptr, stacks, samples.data() + firsts[shape], layout, s, q.data(), 1);
        std::size_t wrong = 0;
        for (std::size_t p = 0; p < 3; ++p)
          wrong += compare(want[p], got[p], false, what + ", plane " + std::to_string(p));
        ASSERT_EQ(wrong, 0u) << what;

        std::vector<std::uint8_t> back(bytes, 7);
        decodeSubsampled(back.data() + firsts[shape], layout, in, stacks, s, q.data(), 1);
        ASSERT_EQ(back, toLayout(wantBack, layout, firsts[shape], bytes, 7)) << what << ", decoded";
      }
}

// The extreme samples: a group of 255s and one of 0s stay so, and a group summing to an
// odd number of halves rounds up.
TEST(Subsample, RoundsHalvesUp) {
  struct Case {
    const char *what;
    Subsampling s;
    std::size_t h, w;
    std::vector<std::uint8_t> cb;  // row-major
    std::uint8_t want;             // chroma sample (0, 0)
  } cases[] = {
      {"4:2:2 (1, 2) -> 2", Subsampling::horizontal, 1, 2, {1, 2}, 2},
      {"4:2:2 (254, 255) -> 255", Subsampling::horizontal, 1, 2, {254, 255}, 255},
      {"4:2:0 (0, 0, 0, 2) -> 1 (2 + 2 = 4, >> 2)", Subsampling::both, 2, 2, {0, 0, 0, 2}, 1},
      {"4:2:0 (0, 0, 0, 1) -> 0", Subsampling::both, 2, 2, {0, 0, 0, 1}, 0},
      {"4:2:0 (255 x 4) -> 255", Subsampling::both, 2, 2, {255, 255, 255, 255}, 255},
      {"4:2:0 one column (10, 13): (10 + 10 + 13 + 13 + 2) >> 2 = 12", Subsampling::both, 2, 1, {10, 13}, 12},
      {"4:2:0 one sample stays", Subsampling::both, 1, 1, {77}, 77},
  };
  // A table of ones keeps a flat block's value exactly: its DC is 8 * (v - 128).
  const Table ones(64, 1.0);
  for (const Case &c : cases) {
    std::vector<std::uint8_t> rm(c.h * c.w * 3, 128);
    for (std::size_t k = 0; k < c.cb.size(); ++k) rm[k * 3 + 1] = c.cb[k];
    std::vector<std::int16_t> planes[3];
    StackLayout stacks[3];
    std::int16_t *ptr[3];
    for (std::size_t p = 0; p < 3; ++p) {
      const PlaneSize ps = subsampledPlane(c.h, c.w, c.s, p);
      planes[p].assign(tiles(ps.height) * tiles(ps.width) * 64, -1);
      stacks[p] = rowMajorStack(ps.height, ps.width, 1);
      ptr[p] = planes[p].data();
    }
    encodeSubsampled(ptr, stacks, rm.data(), rowMajorImage(c.h, c.w, 3), c.s, ones.data(), 1);
    EXPECT_EQ(planes[1][0], 8 * (int(c.want) - 128)) << c.what;
  }
}

// Recompression of 1 to 3 planes, and of three subsampled ones, equals the model's decode
// at the first tables followed by its encode at the second.
TEST(Recompress, EqualsDecodeThenEncode) {
  std::mt19937 rng(1180);
  for (const auto &size : kSizes)
    for (std::size_t channels : {std::size_t{1}, std::size_t{2}, std::size_t{3}})
      for (Subsampling s : kAll) {
        if (s != Subsampling::none && channels != 3) continue;
        for (std::size_t counts = 0; counts < 4; ++counts) {
          const std::size_t h = size[0], w = size[1];
          const std::size_t count1 = counts & 1 ? channels : 1, count2 = counts & 2 ? channels : 1;
          const std::string what = std::to_string(h) + " x " + std::to_string(w) + " x " + std::to_string(channels) +
                                   " " + name(s) + ", " + std::to_string(count1) + " then " + std::to_string(count2) +
                                   " table(s)";
          std::vector<Table> t1, t2;
          std::vector<double> flat1, flat2;
          for (std::size_t k = 0; k < count1; ++k) t1.push_back(randomTable(rng));
          for (std::size_t k = 0; k < count2; ++k) t2.push_back(randomTable(rng));
          for (const Table &t : t1) flat1.insert(flat1.end(), t.begin(), t.end());
          for (const Table &t : t2) flat2.insert(flat2.end(), t.begin(), t.end());

          Coefs in[3], want[3];
          for (std::size_t p = 0; p < channels; ++p) {
            const PlaneSize ps = subsampledPlane(h, w, s, p);
            const Table &q1 = t1[count1 == 1 ? 0 : p], &q2 = t2[count2 == 1 ? 0 : p];
            in[p] = modelEncode(randomPlane(ps.height, ps.width, rng), q1);
            // Some coefficients far from any image's, which decode to clipped samples.
            for (std::int16_t &v : in[p].v)
              if (rng() % 50 == 0) v = static_cast<std::int16_t>(int(rng() % 4001) - 2000);
            want[p] = modelEncode(modelDecode(in[p], q1, ps.height, ps.width), q2);
          }

          std::size_t wrong = 0;
          if (s == Subsampling::none) {
            // One stack of `channels` planes in each host's layout.
            const std::size_t n = tiles(h) * tiles(w) * 64;
            std::vector<std::int16_t> octaveIn(n * channels), numpyIn(n * channels);
            for (std::size_t p = 0; p < channels; ++p) {
              const Hosts hp = toHosts(in[p]);
              std::copy(hp.octave.begin(), hp.octave.end(), octaveIn.data() + p * n);
              for (std::size_t b = 0; b < n / 64; ++b)
                std::copy(hp.numpy.data() + b * 64, hp.numpy.data() + b * 64 + 64,
                          numpyIn.data() + (b * channels + p) * 64);
            }
            std::vector<std::int16_t> octaveOut(octaveIn.size(), -1), numpyOut(numpyIn.size(), -1);
            recompressImage(octaveOut.data(), columnMajorStack(h, w), octaveIn.data(), columnMajorStack(h, w), h, w,
                            channels, flat1.data(), count1, flat2.data(), count2);
            recompressImage(numpyOut.data(), rowMajorStack(h, w, channels), numpyIn.data(),
                            rowMajorStack(h, w, channels), h, w, channels, flat1.data(), count1, flat2.data(), count2);
            for (std::size_t p = 0; p < channels; ++p) {
              std::vector<std::int16_t> numpyPlane(n);
              for (std::size_t b = 0; b < n / 64; ++b)
                std::copy(numpyOut.data() + (b * channels + p) * 64, numpyOut.data() + (b * channels + p) * 64 + 64,
                          numpyPlane.data() + b * 64);
              const std::string plane = what + ", plane " + std::to_string(p);
              wrong +=
                  compare(want[p], std::vector<std::int16_t>(octaveOut.data() + p * n, octaveOut.data() + (p + 1) * n),
                          true, plane);
              wrong += compare(want[p], numpyPlane, false, plane);
            }
          }
          // Three stacks of their own, the subsampled form (also for 4:4:4).
          if (channels == 3) {
            Hosts hosts[3];
            std::vector<std::int16_t> octaveOut[3], numpyOut[3];
            const std::int16_t *octaveIn[3], *numpyIn[3];
            std::int16_t *octavePtr[3], *numpyPtr[3];
            StackLayout octaveStacks[3], numpyStacks[3];
            for (std::size_t p = 0; p < 3; ++p) {
              const PlaneSize ps = subsampledPlane(h, w, s, p);
              hosts[p] = toHosts(in[p]);
              octaveIn[p] = hosts[p].octave.data();
              numpyIn[p] = hosts[p].numpy.data();
              octaveOut[p].assign(in[p].v.size(), -1);
              numpyOut[p].assign(in[p].v.size(), -1);
              octavePtr[p] = octaveOut[p].data();
              numpyPtr[p] = numpyOut[p].data();
              octaveStacks[p] = columnMajorStack(ps.height, ps.width);
              numpyStacks[p] = rowMajorStack(ps.height, ps.width, 1);
            }
            recompressSubsampled(octavePtr, octaveStacks, octaveIn, octaveStacks, h, w, s, flat1.data(), count1,
                                 flat2.data(), count2);
            recompressSubsampled(numpyPtr, numpyStacks, numpyIn, numpyStacks, h, w, s, flat1.data(), count1,
                                 flat2.data(), count2);
            for (std::size_t p = 0; p < 3; ++p) {
              const std::string plane = what + ", three stacks, plane " + std::to_string(p);
              wrong += compare(want[p], octaveOut[p], true, plane);
              wrong += compare(want[p], numpyOut[p], false, plane);
            }
          }
          ASSERT_EQ(wrong, 0u) << what;
        }
      }
}

// An image with no rows or no columns writes nothing, at every subsampling.
TEST(Subsample, EmptyImagesWriteNothing) {
  const Table ones(64, 1.0);
  for (const auto &size : {std::pair<std::size_t, std::size_t>{0, 5}, {5, 0}, {0, 0}})
    for (Subsampling s : kAll) {
      std::int16_t sentinel[3] = {-7, -7, -7};
      std::int16_t *ptr[3] = {&sentinel[0], &sentinel[1], &sentinel[2]};
      StackLayout stacks[3];
      for (auto &st : stacks) st = rowMajorStack(size.first, size.second, 1);
      const std::uint8_t pixel = 1;
      encodeSubsampled(ptr, stacks, &pixel, rowMajorImage(size.first, size.second, 3), s, ones.data(), 1);
      std::uint8_t out = 9;
      const std::int16_t *cptr[3] = {&sentinel[0], &sentinel[1], &sentinel[2]};
      decodeSubsampled(&out, rowMajorImage(size.first, size.second, 3), cptr, stacks, s, ones.data(), 1);
      recompressSubsampled(ptr, stacks, cptr, stacks, size.first, size.second, s, ones.data(), 1, ones.data(), 1);
      EXPECT_TRUE(sentinel[0] == -7 && sentinel[1] == -7 && sentinel[2] == -7 && out == 9)
          << size.first << " x " << size.second << " " << name(s);
    }
}

}  // namespace
}  // namespace blockdct::testing
