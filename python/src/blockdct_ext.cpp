// blockdct._ext: the gateway between NumPy arrays and the transform library.
//
// An array of shape (..., 8, 8) holds one block per trailing 8x8, a[..., r, c] being row r
// and column c; the library's Block is column-major (row r, column c at index r + 8c).
// An input that is already native float64 in C order holds its blocks row-major, one after
// another: the row-major batch entry points then read it and write the output directly.
// Every other input goes through the blocks a chunk at a time: each chunk is gathered from
// the array, whatever its element type, strides and byte order, into a small scratch
// buffer in the library's order, transformed there in place by the batch entry point, and
// scattered into the C-contiguous float64 output. Nothing as large as the array is
// allocated, and the interpreter's lock is released while blocks are transformed.
//
// The Python layer (blockdct/_transforms.py) checks the arguments and chooses the
// output; the checks here repeat only what this file relies on, before anything is written.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "block_transform.h"
#include "codec.h"

// SSE2, which every x86-64 processor has, moves two doubles at a time through the
// transposes; elsewhere they are plain loops.
#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define BLOCKDCT_SSE2 1
#else
#define BLOCKDCT_SSE2 0
#endif

namespace py = pybind11;

namespace {

using blockdct::Block;
using blockdct::kBlockValues;

// Blocks per chunk: 32 blocks of doubles are 16 KiB, which stays in a core's first cache
// while they are gathered, transformed and scattered.
constexpr std::size_t kChunkBlocks = 32;
// From this size on, results are written past the caches, as a large copy's are: they
// would not stay there anyway, and the processor then need not read the output first.
constexpr std::size_t kStreamingBytes = std::size_t{16} << 20;

// dst[r + 8c] = src[8r + c] for one block: from C order to the library's or back. With
// Streaming, dst is 16-byte aligned and written past the caches.
template <bool Streaming = false>
inline void transposeBlock(double *dst, const double *src) {
#if BLOCKDCT_SSE2
  for (int r = 0; r < 8; r += 2)
    for (int c = 0; c < 8; c += 2) {
      const __m128d upper = _mm_loadu_pd(src + 8 * r + c), lower = _mm_loadu_pd(src + 8 * (r + 1) + c);
      if (Streaming) {
        _mm_stream_pd(dst + r + 8 * c, _mm_unpacklo_pd(upper, lower));
        _mm_stream_pd(dst + r + 8 * (c + 1), _mm_unpackhi_pd(upper, lower));
      } else {
        _mm_storeu_pd(dst + r + 8 * c, _mm_unpacklo_pd(upper, lower));
        _mm_storeu_pd(dst + r + 8 * (c + 1), _mm_unpackhi_pd(upper, lower));
      }
    }
#else
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) dst[r + 8 * c] = src[8 * r + c];
#endif
}

enum class Element { Bool, Int8, UInt8, Int16, UInt16, Int32, UInt32, Int64, UInt64, Half, Float, Double, LongDouble };

// Where the blocks of an array of shape (..., 8, 8) lie and how their values are stored.
struct BlockSource {
  const char *data = nullptr;
  Element element = Element::Double;
  bool swapped = false;  // stored in the other byte order
  std::vector<py::ssize_t> outerShape, outerStrides;  // the axes before the last two
  py::ssize_t rowStride = 0, colStride = 0;
  std::size_t blocks = 0;
  bool alignedDoubles = false;     // native float64, every element at a multiple of 8 bytes
  bool contiguousDoubles = false;  // and in C order: blocks one after another
};

// The element type of a dtype, or a TypeError for one that does not hold real numbers.
Element elementOf(const py::dtype &dtype, const char *message) {
  const char kind = dtype.kind();
  const auto size = static_cast<std::size_t>(dtype.itemsize());
  if (kind == 'b' && size == 1) return Element::Bool;
  if (kind == 'i' || kind == 'u') {
    const bool s = kind == 'i';
    switch (size) {
      case 1: return s ? Element::Int8 : Element::UInt8;
      case 2: return s ? Element::Int16 : Element::UInt16;
      case 4: return s ? Element::Int32 : Element::UInt32;
      case 8: return s ? Element::Int64 : Element::UInt64;
      default: break;
    }
  }
  if (kind == 'f') {
    if (size == 2) return Element::Half;
    if (size == 4) return Element::Float;
    if (size == 8) return Element::Double;
    if (size == sizeof(long double)) return Element::LongDouble;
  }
  throw py::type_error(message);
}

BlockSource describe(const py::array &a, const char *typeMessage, const char *shapeMessage) {
  BlockSource s;
  s.element = elementOf(a.dtype(), typeMessage);
  s.swapped = !a.dtype().attr("isnative").cast<bool>();
  const auto nd = static_cast<std::size_t>(a.ndim());
  if (nd < 2 || a.shape(nd - 2) != 8 || a.shape(nd - 1) != 8) throw py::value_error(shapeMessage);
  s.rowStride = a.strides(nd - 2);
  s.colStride = a.strides(nd - 1);
  s.blocks = 1;
  for (std::size_t i = 0; i + 2 < nd; ++i) {
    s.outerShape.push_back(a.shape(i));
    s.outerStrides.push_back(a.strides(i));
    s.blocks *= static_cast<std::size_t>(a.shape(i));
  }
  s.data = static_cast<const char *>(a.data());
  const auto aligned = [](py::ssize_t offset) { return offset % static_cast<py::ssize_t>(alignof(double)) == 0; };
  s.alignedDoubles = s.element == Element::Double && !s.swapped &&
                     aligned(static_cast<py::ssize_t>(reinterpret_cast<std::uintptr_t>(s.data) % alignof(double))) &&
                     aligned(s.rowStride) && aligned(s.colStride) &&
                     std::all_of(s.outerStrides.begin(), s.outerStrides.end(), aligned);
  s.contiguousDoubles = s.alignedDoubles && (a.flags() & py::array::c_style);
  return s;
}

// One stored value as a double, exactly as NumPy's conversion to float64 gives it.
template <class T, bool Swap>
T load(const char *p) {
  unsigned char bytes[sizeof(T)];
  std::memcpy(bytes, p, sizeof(T));
  if (Swap) std::reverse(bytes, bytes + sizeof(T));
  T value;
  std::memcpy(&value, bytes, sizeof(T));
  return value;
}

// IEEE 754 binary16: 1 sign bit, 5 exponent bits (bias 15), 10 fraction bits.
double halfToDouble(std::uint16_t h) {
  const bool negative = (h & 0x8000u) != 0;
  const int exponent = (h >> 10) & 0x1f;
  const int fraction = h & 0x3ff;
  double magnitude;
  if (exponent == 0) {
    magnitude = std::ldexp(static_cast<double>(fraction), -24);
  } else if (exponent == 31) {
    magnitude = fraction == 0 ? HUGE_VAL : std::numeric_limits<double>::quiet_NaN();
  } else {
    magnitude = std::ldexp(static_cast<double>(fraction + 1024), exponent - 25);
  }
  return negative ? -magnitude : magnitude;
}

template <Element E, bool Swap>
double valueAt(const char *p) {
  if constexpr (E == Element::Bool) return *p != 0 ? 1.0 : 0.0;
  if constexpr (E == Element::Int8) return static_cast<double>(load<std::int8_t, Swap>(p));
  if constexpr (E == Element::UInt8) return static_cast<double>(load<std::uint8_t, Swap>(p));
  if constexpr (E == Element::Int16) return static_cast<double>(load<std::int16_t, Swap>(p));
  if constexpr (E == Element::UInt16) return static_cast<double>(load<std::uint16_t, Swap>(p));
  if constexpr (E == Element::Int32) return static_cast<double>(load<std::int32_t, Swap>(p));
  if constexpr (E == Element::UInt32) return static_cast<double>(load<std::uint32_t, Swap>(p));
  if constexpr (E == Element::Int64) return static_cast<double>(load<std::int64_t, Swap>(p));
  if constexpr (E == Element::UInt64) return static_cast<double>(load<std::uint64_t, Swap>(p));
  if constexpr (E == Element::Half) return halfToDouble(load<std::uint16_t, Swap>(p));
  if constexpr (E == Element::Float) return static_cast<double>(load<float, Swap>(p));
  if constexpr (E == Element::Double) return load<double, Swap>(p);
  if constexpr (E == Element::LongDouble) return static_cast<double>(load<long double, Swap>(p));
}

// Walks the blocks of a source in C order of its outer axes.
class BlockCursor {
 public:
  explicit BlockCursor(const BlockSource &s) : s_(s), index_(s.outerShape.size(), 0), at_(s.data) {}
  const char *block() const { return at_; }
  void next() {
    for (std::size_t i = index_.size(); i-- > 0;) {
      at_ += s_.outerStrides[i];
      if (++index_[i] < s_.outerShape[i]) return;
      at_ -= s_.outerStrides[i] * s_.outerShape[i];
      index_[i] = 0;
    }
  }

 private:
  const BlockSource &s_;
  std::vector<py::ssize_t> index_;
  const char *at_;
};

// Gathers `count` blocks from the cursor into `dst`, in the library's column-major order.
template <Element E, bool Swap>
void gatherAs(double *dst, BlockCursor &cursor, const BlockSource &s, std::size_t count) {
  const py::ssize_t sr = s.rowStride, sc = s.colStride;
  constexpr auto kDouble = static_cast<py::ssize_t>(sizeof(double));
  const bool rowsOfDoubles = s.alignedDoubles && sr == 8 * kDouble && sc == kDouble;
  for (std::size_t b = 0; b < count; ++b, dst += kBlockValues, cursor.next()) {
    const char *p = cursor.block();
    if (rowsOfDoubles) {
      transposeBlock(dst, reinterpret_cast<const double *>(p));
      continue;
    }
    for (int c = 0; c < 8; ++c)
      for (int r = 0; r < 8; ++r) dst[r + 8 * c] = valueAt<E, Swap>(p + r * sr + c * sc);
  }
}

using Gather = void (*)(double *, BlockCursor &, const BlockSource &, std::size_t);

template <Element E>
Gather gatherFor(bool swapped) {
  return swapped ? &gatherAs<E, true> : &gatherAs<E, false>;
}

Gather gatherFor(const BlockSource &s) {
  switch (s.element) {
    case Element::Bool: return gatherFor<Element::Bool>(false);
    case Element::Int8: return gatherFor<Element::Int8>(false);
    case Element::UInt8: return gatherFor<Element::UInt8>(false);
    case Element::Int16: return gatherFor<Element::Int16>(s.swapped);
    case Element::UInt16: return gatherFor<Element::UInt16>(s.swapped);
    case Element::Int32: return gatherFor<Element::Int32>(s.swapped);
    case Element::UInt32: return gatherFor<Element::UInt32>(s.swapped);
    case Element::Int64: return gatherFor<Element::Int64>(s.swapped);
    case Element::UInt64: return gatherFor<Element::UInt64>(s.swapped);
    case Element::Half: return gatherFor<Element::Half>(s.swapped);
    case Element::Float: return gatherFor<Element::Float>(s.swapped);
    case Element::Double: return gatherFor<Element::Double>(s.swapped);
    case Element::LongDouble: return gatherFor<Element::LongDouble>(s.swapped);
  }
  return nullptr;
}

// Writes `count` library-ordered blocks into C-ordered ones.
template <bool Streaming>
void scatter(double *out, const double *src, std::size_t count) {
  for (std::size_t b = 0; b < count; ++b, out += kBlockValues, src += kBlockValues)
    transposeBlock<Streaming>(out, src);
}

// The output's data, once it is known to be a writable C-contiguous float64 array of the
// input's shape.
double *outputData(py::array &out, const py::array &in, const char *message) {
  const py::dtype dtype = out.dtype();
  bool usable = dtype.kind() == 'f' && dtype.itemsize() == 8 && dtype.attr("isnative").cast<bool>() &&
                out.writeable() && (out.flags() & py::array::c_style) && out.ndim() == in.ndim();
  for (py::ssize_t i = 0; usable && i < in.ndim(); ++i) usable = out.shape(i) == in.shape(i);
  if (!usable) throw py::value_error(message);
  return static_cast<double *>(out.mutable_data());
}

// Runs `transform(scratch, count)` over every chunk of the source's blocks, with the
// interpreter's lock released, and leaves the results in `out`.
template <class Transform>
void eachChunk(const BlockSource &s, double *out, Transform transform) {
  const Gather gather = gatherFor(s);
  std::vector<double> scratch(kBlockValues * std::min(s.blocks, kChunkBlocks));
  const bool streaming = BLOCKDCT_SSE2 && s.blocks * sizeof(Block) >= kStreamingBytes &&
                         reinterpret_cast<std::uintptr_t>(out) % 16 == 0;
  py::gil_scoped_release unlocked;
  BlockCursor cursor(s);
  for (std::size_t done = 0; done < s.blocks;) {
    const std::size_t count = std::min(kChunkBlocks, s.blocks - done);
    if (s.contiguousDoubles) {
      const double *in = reinterpret_cast<const double *>(s.data) + kBlockValues * done;
      for (std::size_t b = 0; b < count; ++b) transposeBlock(&scratch[kBlockValues * b], in + kBlockValues * b);
    } else {
      gather(scratch.data(), cursor, s, count);
    }
    transform(scratch.data(), count);
    if (streaming) {
      scatter<true>(out + kBlockValues * done, scratch.data(), count);
    } else {
      scatter<false>(out + kBlockValues * done, scratch.data(), count);
    }
    done += count;
  }
#if BLOCKDCT_SSE2
  if (streaming) _mm_sfence();
#endif
}

constexpr char kNotRealNumeric[] = "Input argument must be a real, full numeric array.";
constexpr char kTableNotRealNumeric[] = "Quantisation table must be a real, full numeric array.";
constexpr char kBadTable[] = "Quantisation table must have 64 values of shape (8, 8).";
constexpr char kBadOutput[] = "Output array must be a writable C-contiguous float64 array of the input's shape.";

// The source's blocks as one row-major array, when they are one and `out`, which holds as
// many doubles, either is that array or lies apart from it; null otherwise.
const double *rowMajorBlocks(const BlockSource &s, const double *out) {
  if (!s.contiguousDoubles) return nullptr;
  const auto in = reinterpret_cast<std::uintptr_t>(s.data), to = reinterpret_cast<std::uintptr_t>(out);
  const std::uintptr_t bytes = s.blocks * sizeof(Block);
  return in == to || to + bytes <= in || in + bytes <= to ? reinterpret_cast<const double *>(s.data) : nullptr;
}

void fdct(const py::array &a, py::array &out) {
  const BlockSource s = describe(a, kNotRealNumeric, "Input argument must be an 8 by 8 array.");
  double *result = outputData(out, a, kBadOutput);
  if (const double *in = rowMajorBlocks(s, result)) {
    py::gil_scoped_release unlocked;
    blockdct::fdctBlocksRowMajor(result, in, s.blocks);
    return;
  }
  eachChunk(s, result, [](double *blocks, std::size_t count) { blockdct::fdctBlocks(blocks, blocks, count); });
}

// An (8, 8) table in the blocks' orientation, table[u, v] going with c[..., u, v], of any
// real dtype and layout, read once into `q` as the library reads it: column-major, row r,
// column c at r + 8c.
void readTable(double q[kBlockValues], const py::array &table) {
  const BlockSource t = describe(table, kTableNotRealNumeric, kBadTable);
  if (t.blocks != 1) throw py::value_error(kBadTable);
  BlockCursor cursor(t);
  gatherFor(t)(q, cursor, t, 1);
}

void idct(const py::array &c, const py::array &table, py::array &out) {
  const BlockSource s = describe(c, kNotRealNumeric, "Input argument must be 8 by 8 array.");
  double q[kBlockValues];
  readTable(q, table);
  double *result = outputData(out, c, kBadOutput);
  if (const double *coef = rowMajorBlocks(s, result)) {
    // The blocks' own order for the table too.
    double rowMajorQ[kBlockValues];
    transposeBlock(rowMajorQ, q);
    py::gil_scoped_release unlocked;
    blockdct::idctBlocksRowMajor(result, coef, rowMajorQ, s.blocks);
    return;
  }
  eachChunk(s, result, [&q](double *blocks, std::size_t count) { blockdct::idctBlocks(blocks, blocks, q, count); });
}

}  // namespace

// The fused codec: encode from a uint8 image to its int16 coefficient stack, decode back,
// each one pass of the library's codec layer over the arrays where they lie, their strides
// taken as the layouts' element steps. The Python layer (blockdct/_codec.py) checks the
// arguments, makes the outputs and brings coefficients of other dtypes, byte orders or
// alignments to native float64 a bounded slab at a time; the checks here repeat what this
// code relies on.
namespace {
namespace codec {

constexpr char kBadImage[] = "Image must be a uint8 array of shape (H, W) or (H, W, C).";
constexpr char kBadStack[] = "Coefficients must be a native, aligned int16 or float64 array of the image's block grid.";
constexpr char kBadCodecOutput[] = "Output array must be writable, native and of the shape the call makes.";

bool nativeAligned(const py::array &a) {
  const auto size = static_cast<py::ssize_t>(a.itemsize());
  if (!a.dtype().attr("isnative").cast<bool>() || reinterpret_cast<std::uintptr_t>(a.data()) % size != 0)
    return false;
  for (py::ssize_t i = 0; i < a.ndim(); ++i)
    if (a.strides(i) % size != 0) return false;
  return true;
}

bool isKind(const py::array &a, char kind, py::ssize_t size) {
  return a.dtype().kind() == kind && a.itemsize() == size;
}

std::ptrdiff_t step(const py::array &a, py::ssize_t axis) {
  return static_cast<std::ptrdiff_t>(a.strides(axis) / a.itemsize());
}

// The image's layout from its shape and strides: (H, W) or (H, W, C).
blockdct::ImageLayout imageLayout(const py::array &img) {
  const bool colour = img.ndim() == 3;
  return {static_cast<std::size_t>(img.shape(0)), static_cast<std::size_t>(img.shape(1)),
          colour ? static_cast<std::size_t>(img.shape(2)) : 1, step(img, 0), step(img, 1), colour ? step(img, 2) : 0};
}

// The stack's layout from its strides: (rows, cols, 8, 8) or (rows, cols, C, 8, 8), refused
// unless that is the block grid of `layout`'s image.
blockdct::StackLayout stackLayout(const py::array &s, const blockdct::ImageLayout &layout, bool colour,
                                  const char *message) {
  const py::ssize_t nd = colour ? 5 : 4;
  bool fits = s.ndim() == nd && static_cast<std::size_t>(s.shape(0)) == blockdct::tilesAlong(layout.height) &&
              static_cast<std::size_t>(s.shape(1)) == blockdct::tilesAlong(layout.width) &&
              s.shape(nd - 2) == 8 && s.shape(nd - 1) == 8;
  if (fits && colour) fits = static_cast<std::size_t>(s.shape(2)) == layout.channels;
  if (!fits || !nativeAligned(s)) throw py::value_error(message);
  return {step(s, 0), step(s, 1), colour ? step(s, 2) : 0, step(s, nd - 2), step(s, nd - 1)};
}

void checkImage(const py::array &img) {
  if (!isKind(img, 'u', 1) || (img.ndim() != 2 && img.ndim() != 3)) throw py::value_error(kBadImage);
}

void encode(const py::array &img, const py::array &q, py::array &out) {
  checkImage(img);
  double table[blockdct::kBlockValues];
  readTable(table, q);
  const blockdct::ImageLayout layout = imageLayout(img);
  if (!isKind(out, 'i', 2) || !out.writeable()) throw py::value_error(kBadCodecOutput);
  const blockdct::StackLayout stack = stackLayout(out, layout, img.ndim() == 3, kBadCodecOutput);
  const auto *samples = static_cast<const std::uint8_t *>(img.data());
  auto *coef = static_cast<std::int16_t *>(out.mutable_data());
  py::gil_scoped_release unlocked;
  blockdct::encodeImage(coef, stack, samples, layout, table, 1);
}

void decode(const py::array &c, const py::array &q, py::array &out) {
  double table[blockdct::kBlockValues];
  readTable(table, q);
  checkImage(out);
  if (!out.writeable()) throw py::value_error(kBadCodecOutput);
  const blockdct::ImageLayout layout = imageLayout(out);
  const blockdct::StackLayout stack = stackLayout(c, layout, out.ndim() == 3, kBadStack);
  auto *samples = static_cast<std::uint8_t *>(out.mutable_data());
  if (isKind(c, 'i', 2)) {
    const auto *coef = static_cast<const std::int16_t *>(c.data());
    py::gil_scoped_release unlocked;
    blockdct::decodeImage(samples, layout, coef, stack, table, 1);
  } else if (isKind(c, 'f', 8)) {
    const auto *coef = static_cast<const double *>(c.data());
    py::gil_scoped_release unlocked;
    blockdct::decodeImage(samples, layout, coef, stack, table, 1);
  } else {
    throw py::value_error(kBadStack);
  }
}

}  // namespace codec
}  // namespace

PYBIND11_MODULE(_ext, m) {
  m.doc() = "The transform library behind blockdct.dct and blockdct.idct; call those instead.";
  m.def("fdct", &fdct, py::arg("a"), py::arg("out"),
        "Forward transform of every trailing 8x8 block of a into out, a C-contiguous float64 array.");
  m.def("idct", &idct, py::arg("c"), py::arg("q"), py::arg("out"),
        "Inverse transform of every trailing 8x8 block of c with the 8x8 table q into out.");
  m.attr("chunk_blocks") = kChunkBlocks;
  m.def("encode", &codec::encode, py::arg("img"), py::arg("q"), py::arg("out"),
        "The uint8 image img, (H, W) or (H, W, C), to its quantised int16 blocks in out, "
        "(ceil(H/8), ceil(W/8)[, C], 8, 8), with the float64 (8, 8) table q.");
  m.def("decode", &codec::decode, py::arg("c"), py::arg("q"), py::arg("out"),
        "The int16 or float64 blocks c, (ceil(H/8), ceil(W/8)[, C], 8, 8), back to the uint8 image out, "
        "(H, W) or (H, W, C), with the float64 (8, 8) table q.");
}
