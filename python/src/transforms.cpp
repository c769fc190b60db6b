// dct and idct of every trailing 8x8 block of an array.
//
// An array of shape (..., 8, 8) holds one block per trailing 8x8, a[..., r, c] being row r
// and column c, and the output is C-contiguous float64: its blocks are row-major, one
// after another, as the library's row-major batch entry points take them. An input that
// is already native float64 in C order is read where it lies. Every other input is
// gathered a chunk at a time, whatever its element type, strides and byte order, into the
// output itself, and transformed there in place while the chunk is in cache. Nothing as
// large as the array is allocated, and the interpreter's lock is released while blocks
// are transformed.
#include <algorithm>
#include <cstdint>

#include "arrays.h"
#include "entry_points.h"
#include "rules.h"

namespace blockdct::python {

namespace {

// The output's data, once it is a writable, aligned, C-contiguous native float64 array of
// the input's shape; refused with the input's shape otherwise.
double *outputData(py::array &out, const py::array &in) {
  const py::dtype dtype = out.dtype();
  bool usable = dtype.kind() == 'f' && dtype.itemsize() == 8 && dtype.attr("isnative").cast<bool>() &&
                out.writeable() && (out.flags() & py::array::c_style) && out.ndim() == in.ndim();
  for (py::ssize_t i = 0; usable && i < in.ndim(); ++i) usable = out.shape(i) == in.shape(i);
  if (!usable) refuse(PyExc_ValueError, rules::python::kBadOutput, "The input's shape is " + shapeOf(in) + ".");
  if (reinterpret_cast<std::uintptr_t>(out.data()) % alignof(double) != 0)
    refuse(PyExc_ValueError, rules::python::kUnalignedOutput);
  return static_cast<double *>(out.mutable_data());
}

// The source's blocks as one row-major array, when they are one and `out`, which holds as
// many doubles, either is that array or lies apart from it; null otherwise.
const double *rowMajorBlocks(const BlockSource &s, const double *out) {
  if (!s.contiguousDoubles) return nullptr;
  const auto in = reinterpret_cast<std::uintptr_t>(s.data), to = reinterpret_cast<std::uintptr_t>(out);
  const std::uintptr_t bytes = s.blocks * sizeof(Block);
  return in == to || to + bytes <= in || in + bytes <= to ? reinterpret_cast<const double *>(s.data) : nullptr;
}

// Runs `transform(blocks, count)` in place over every chunk of the source's blocks,
// gathered into `out`, with the interpreter's lock released. `out` must not overlap the
// source (the Python layer gives a copy where it would).
template <class Transform>
void eachChunk(const BlockSource &s, double *out, Transform transform) {
  py::gil_scoped_release unlocked;
  for (std::size_t done = 0; done < s.blocks; done += kChunkBlocks) {
    const std::size_t count = std::min(kChunkBlocks, s.blocks - done);
    double *chunk = out + kBlockValues * done;
    gather(chunk, s, done, count);
    transform(chunk, count);
  }
}

}  // namespace

void fdct(const py::array &a, py::array &out) {
  const BlockSource s = describe(a, rules::python::kNotRealNumeric, rules::python::kDctShape);
  double *result = outputData(out, a);
  if (const double *in = rowMajorBlocks(s, result)) {
    py::gil_scoped_release unlocked;
    fdctBlocksRowMajor(result, in, s.blocks);
    return;
  }
  eachChunk(s, result, [](double *blocks, std::size_t count) { fdctBlocksRowMajor(blocks, blocks, count); });
}

void idct(const py::array &c, const py::array &q, py::array &out) {
  const BlockSource s = describe(c, rules::python::kNotRealNumeric, rules::python::kIdctShape);
  const Tables tables = readTables(q, false, true);
  // The blocks' own order for the table too.
  double table[kBlockValues];
  for (std::size_t r = 0; r < 8; ++r)
    for (std::size_t k = 0; k < 8; ++k) table[8 * r + k] = tables.values[r + 8 * k];
  double *result = outputData(out, c);
  if (const double *coef = rowMajorBlocks(s, result)) {
    py::gil_scoped_release unlocked;
    idctBlocksRowMajor(result, coef, table, s.blocks);
    return;
  }
  eachChunk(s, result,
            [&table](double *blocks, std::size_t count) { idctBlocksRowMajor(blocks, blocks, table, count); });
}

}  // namespace blockdct::python
