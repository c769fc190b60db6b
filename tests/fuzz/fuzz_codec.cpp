// The codec layer (encodeImage, decodeImage) on images and stacks of arbitrary size,
// channel count and layout: steps in any order, reversed, with gaps, and on the side that
// is only read also zero. Every buffer is allocated exactly as long as its layout spans,
// so that a read or write past either end is an overrun the sanitizer sees, and the
// elements of an output that its layout does not address must keep their canary. What is
// written must be the chain composed here from the library's block transforms: edge
// padding, level shift, fdctBlocks and quantisation one way; idctBlocks and crop the other.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

#include "block_transform.h"
#include "codec.h"

using namespace blockdct;

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// An array of axes with extents and element steps, in a buffer of exactly the elements
// between its lowest and highest offset.
template <class T>
struct Strided {
  std::vector<std::size_t> extents;
  std::vector<std::ptrdiff_t> steps;
  std::unique_ptr<T[]> buffer;
  std::size_t span = 0;
  std::ptrdiff_t origin = 0;  // offset of element 0 in the buffer

  bool empty() const {
    return std::any_of(extents.begin(), extents.end(), [](std::size_t e) { return e == 0; });
  }

  void allocate() {
    std::ptrdiff_t low = 0, high = 0;
    if (!empty())
      for (std::size_t i = 0; i < extents.size(); ++i) {
        const std::ptrdiff_t reach = static_cast<std::ptrdiff_t>(extents[i] - 1) * steps[i];
        (reach < 0 ? low : high) += reach;
      }
    span = empty() ? 0 : static_cast<std::size_t>(high - low + 1);
    origin = -low;
    buffer.reset(new T[span]);
  }

  T *first() { return buffer.get() + origin; }

  std::ptrdiff_t offset(const std::vector<std::size_t> &index) const {
    std::ptrdiff_t at = origin;
    for (std::size_t i = 0; i < index.size(); ++i) at += static_cast<std::ptrdiff_t>(index[i]) * steps[i];
    return at;
  }
};

// Steps for the extents: the axes nested in a random order, each step the span of the
// axes inside it plus a gap, then reversed or (where `zeroAllowed`) made zero at random.
template <class T>
void randomSteps(FuzzedDataProvider &in, Strided<T> &a, bool zeroAllowed) {
  const std::size_t n = a.extents.size();
  std::vector<std::size_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = i;
  for (std::size_t i = n; i > 1; --i) std::swap(order[i - 1], order[in.ConsumeIntegralInRange<std::size_t>(0, i - 1)]);
  a.steps.assign(n, 0);
  std::ptrdiff_t inner = 1;
  for (std::size_t axis : order) {
    const std::ptrdiff_t step = inner + in.ConsumeIntegralInRange<std::ptrdiff_t>(0, 2);
    a.steps[axis] = step;
    inner = step * static_cast<std::ptrdiff_t>(std::max<std::size_t>(a.extents[axis], 1));
  }
  for (std::size_t i = 0; i < n; ++i) {
    const int how = in.ConsumeIntegralInRange<int>(0, 7);
    if (how == 0) a.steps[i] = -a.steps[i];
    if (how == 1 && zeroAllowed) a.steps[i] = 0;
  }
}

// A double of the kinds that tables and coefficients may hold.
double pickValue(FuzzedDataProvider &in, bool table) {
  const double inf = std::numeric_limits<double>::infinity();
  switch (in.ConsumeIntegralInRange<int>(0, 9)) {
    case 0: return std::numeric_limits<double>::quiet_NaN();
    case 1: return in.ConsumeBool() ? inf : -inf;
    case 2: return in.ConsumeFloatingPoint<double>();
    case 3: return in.ConsumeFloatingPointInRange<double>(-70000.0, 70000.0);
    case 4: return table ? 0.0 : std::ldexp(1.0, 40);
    default:
      return table ? static_cast<double>(in.ConsumeIntegralInRange<int>(1, in.ConsumeBool() ? 16 : 65535))
                   : static_cast<double>(in.ConsumeIntegralInRange<int>(-1100, 1100));
  }
}

std::int16_t quantiseModel(double y, double q) {
  const double x = y / (8.0 * q);
  if (std::isnan(x)) return 0;
  return static_cast<std::int16_t>(std::min(32767.0, std::max(-32768.0, std::round(x))));
}

struct Case {
  std::size_t height, width, channels, blockRows, blockCols;
  std::size_t tableCount;
  std::vector<double> tables;
  const double *table(std::size_t ch) const { return tables.data() + (tableCount == 1 ? 0 : ch) * kBlockValues; }
};

ImageLayout imageLayoutOf(const Case &c, const Strided<std::uint8_t> &image) {
  return {c.height, c.width, c.channels, image.steps[0], image.steps[1], image.steps[2]};
}

// Stack axes: block row, block column, channel, row in block, column in block.
template <class T>
StackLayout stackLayoutOf(const Strided<T> &s) {
  return {s.steps[0], s.steps[1], s.steps[2], s.steps[3], s.steps[4]};
}

// The layouts as the library's own hosts lay them out, or random ones.
template <class T>
void chooseLayouts(FuzzedDataProvider &in, const Case &c, Strided<std::uint8_t> &image, Strided<T> &stack,
                   bool imageIsInput) {
  image.extents = {c.height, c.width, c.channels};
  stack.extents = {c.blockRows, c.blockCols, c.channels, 8, 8};
  switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0: {
      const ImageLayout l = columnMajorImage(c.height, c.width, c.channels);
      const StackLayout s = columnMajorStack(c.height, c.width);
      image.steps = {l.rowStep, l.colStep, l.channelStep};
      stack.steps = {s.blockRowStep, s.blockColStep, s.channelStep, s.rowStep, s.colStep};
      break;
    }
    case 1: {
      const ImageLayout l = rowMajorImage(c.height, c.width, c.channels);
      const StackLayout s = rowMajorStack(c.height, c.width, c.channels);
      image.steps = {l.rowStep, l.colStep, l.channelStep};
      stack.steps = {s.blockRowStep, s.blockColStep, s.channelStep, s.rowStep, s.colStep};
      break;
    }
    default: randomSteps(in, image, imageIsInput); randomSteps(in, stack, !imageIsInput);
  }
  image.allocate();
  stack.allocate();
}

template <class T>
void fill(FuzzedDataProvider &in, Strided<T> &a, T (*pick)(FuzzedDataProvider &)) {
  for (std::size_t i = 0; i < a.span; ++i) a.buffer[i] = pick(in);
}

void runEncode(FuzzedDataProvider &in, const Case &c) {
  Strided<std::uint8_t> image;
  Strided<std::int16_t> stack;
  chooseLayouts(in, c, image, stack, true);
  fill<std::uint8_t>(in, image, [](FuzzedDataProvider &p) { return p.ConsumeIntegral<std::uint8_t>(); });
  constexpr std::int16_t kCanary = 0x5a5a;
  std::fill(stack.buffer.get(), stack.buffer.get() + stack.span, kCanary);

  encodeImage(stack.first(), stackLayoutOf(stack), image.first(), imageLayoutOf(c, image), c.tables.data(),
              c.tableCount);

  std::vector<bool> written(stack.span, false);
  double block[kBlockValues], coef[kBlockValues];
  for (std::size_t ch = 0; ch < c.channels; ++ch)
    for (std::size_t br = 0; br < c.blockRows; ++br)
      for (std::size_t bc = 0; bc < c.blockCols; ++bc) {
        // The tile, padded by repeating the last row and column, minus 128.
        for (std::size_t x = 0; x < 8; ++x)
          for (std::size_t y = 0; y < 8; ++y) {
            const std::size_t row = std::min(8 * br + y, c.height - 1), col = std::min(8 * bc + x, c.width - 1);
            block[y + 8 * x] =
                static_cast<double>(image.buffer[static_cast<std::size_t>(image.offset({row, col, ch}))]) - 128.0;
          }
        fdctBlocks(coef, block, 1);
        for (std::size_t x = 0; x < 8; ++x)
          for (std::size_t y = 0; y < 8; ++y) {
            const auto at = static_cast<std::size_t>(stack.offset({br, bc, ch, y, x}));
            check(stack.buffer[at] == quantiseModel(coef[y + 8 * x], c.table(ch)[y + 8 * x]));
            written[at] = true;
          }
      }
  for (std::size_t i = 0; i < stack.span; ++i) check(written[i] || stack.buffer[i] == kCanary);
}

template <class Coef>
void runDecode(FuzzedDataProvider &in, const Case &c, Coef (*pick)(FuzzedDataProvider &)) {
  Strided<std::uint8_t> image;
  Strided<Coef> stack;
  chooseLayouts(in, c, image, stack, false);
  fill<Coef>(in, stack, pick);
  constexpr std::uint8_t kCanary = 0xa5;
  std::fill(image.buffer.get(), image.buffer.get() + image.span, kCanary);

  decodeImage(image.first(), imageLayoutOf(c, image), stack.first(), stackLayoutOf(stack), c.tables.data(),
              c.tableCount);

  std::vector<bool> written(image.span, false);
  double coef[kBlockValues], block[kBlockValues];
  for (std::size_t ch = 0; ch < c.channels; ++ch)
    for (std::size_t br = 0; br < c.blockRows; ++br)
      for (std::size_t bc = 0; bc < c.blockCols; ++bc) {
        for (std::size_t x = 0; x < 8; ++x)
          for (std::size_t y = 0; y < 8; ++y)
            coef[y + 8 * x] =
                static_cast<double>(stack.buffer[static_cast<std::size_t>(stack.offset({br, bc, ch, y, x}))]);
        idctBlocks(block, coef, c.table(ch), 1);
        // Cropped to the image.
        for (std::size_t x = 0; x < 8 && 8 * bc + x < c.width; ++x)
          for (std::size_t y = 0; y < 8 && 8 * br + y < c.height; ++y) {
            const auto at = static_cast<std::size_t>(image.offset({8 * br + y, 8 * bc + x, ch}));
            check(block[y + 8 * x] >= 0 && block[y + 8 * x] <= 255);
            check(image.buffer[at] == static_cast<std::uint8_t>(block[y + 8 * x]));
            written[at] = true;
          }
      }
  for (std::size_t i = 0; i < image.span; ++i) check(written[i] || image.buffer[i] == kCanary);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  Case c;
  // Mostly small images; now and then one wide enough for several passes of a block row.
  const bool wide = in.ConsumeIntegralInRange<int>(0, 7) == 0;
  c.height = in.ConsumeIntegralInRange<std::size_t>(0, wide ? 9 : 40);
  c.width = in.ConsumeIntegralInRange<std::size_t>(0, wide ? 600 : 40);
  c.channels = in.ConsumeIntegralInRange<std::size_t>(0, 4);
  c.blockRows = tilesAlong(c.height);
  c.blockCols = tilesAlong(c.width);
  c.tableCount = c.channels > 1 && in.ConsumeBool() ? c.channels : 1;
  const int job = in.ConsumeIntegralInRange<int>(0, 2);
  c.tables.resize(c.tableCount * kBlockValues);
  for (double &q : c.tables) q = pickValue(in, true);

  if (job == 0) {
    runEncode(in, c);
  } else if (job == 1) {
    runDecode<std::int16_t>(in, c, [](FuzzedDataProvider &p) { return p.ConsumeIntegral<std::int16_t>(); });
  } else {
    runDecode<double>(in, c, [](FuzzedDataProvider &p) { return pickValue(p, false); });
  }
  return 0;
}
