// dct and idct of every trailing 8x8 block of an array.
//
// An array of shape (..., 8, 8) holds one block per trailing 8x8, a[..., r, c] being row r
// and column c, and the output is C-contiguous float64: its blocks are row-major, one
// after another, as the library's row-major batch entry points take them. An input that
// is already native float64 in C order is read where it lies. Every other input is
// gathered a chunk at a time, whatever its element type, strides and byte order, into the
// output itself, and transformed there in place while the chunk is in cache. Nothing as
// large as the array is allocated, and the interpreter's lock is released while blocks
// are transformed, on as many threads as the call asks for.
#include <algorithm>
#include <cstdint>
#include <vector>
#include <string>

#include "arrays.h"
#include "entry_points.h"
#include "messages.h"
#include "parallel.h"

namespace blockdct::python {

namespace {

// The output's data, once it is a writable, aligned, C-contiguous native float64 array of
// the input's shape; refused otherwise, with the input's shape and the first fault found.
double *outputData(py::array &out, const py::array &in) {
  const py::dtype dtype = out.dtype();
  bool sameShape = out.ndim() == in.ndim();
  for (py::ssize_t i = 0; sameShape && i < in.ndim(); ++i) sameShape = out.shape(i) == in.shape(i);
  std::string fault;
  if (dtype.kind() != 'f' || dtype.itemsize() != 8)
    fault = std::string(messages::python::kOutputDtype) + " " + dtype.attr("name").cast<std::string>() + ".";
  else if (!dtype.attr("isnative").cast<bool>())
    fault = messages::python::kOutputByteOrder;
  else if (!out.writeable())
    fault = messages::python::kOutputReadOnly;
  else if (!(out.flags() & py::array::c_style))
    fault = messages::python::kOutputNotContiguous;
  else if (!sameShape)
    fault = std::string(messages::python::kOutputShape) + " " + shapeOf(out) + ".";
  if (!fault.empty())
    refuse(PyExc_ValueError, messages::python::kBadOutput, "The input's shape is " + shapeOf(in) + ". " + fault);
  if (reinterpret_cast<std::uintptr_t>(out.data()) % alignof(double) != 0)
    refuse(PyExc_ValueError, messages::python::kUnalignedOutput);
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

// Runs `transform(to, from, first, count)` over the source's blocks, with the
// interpreter's lock released, split over `workers` threads: in place where the source is
// one row-major array of doubles that `out` either is or lies apart from, and otherwise a
// chunk at a time, gathered into `out` and transformed there. `out` must not overlap the
// source otherwise (the Python layer gives a copy where it would).
template <class Transform>
void eachPart(const BlockSource &s, double *out, std::size_t workers, Transform transform) {
  const double *in = rowMajorBlocks(s, out);
  const std::size_t parts = partsFor(workers, s.blocks, kBlocksPerThread);
  py::gil_scoped_release unlocked;
  runParts(parts, s.blocks, [&](std::size_t, std::size_t begin, std::size_t end) {
    if (in != nullptr) return transform(out + kBlockValues * begin, in + kBlockValues * begin, begin, end - begin);
    for (std::size_t done = begin; done < end; done += kChunkBlocks) {
      const std::size_t count = std::min(kChunkBlocks, end - done);
      double *chunk = out + kBlockValues * done;
      gather(chunk, s, done, count);
      transform(chunk, chunk, done, count);
    }
  });
}

}  // namespace

void fdct(const py::array &a, py::array &out, const py::object &workers) {
  const BlockSource s = describe(a, messages::python::kNotRealNumeric, messages::python::kDctShape);
  double *result = outputData(out, a);
  eachPart(s, result, workerCount(workers), [](double *to, const double *from, std::size_t, std::size_t count) {
    fdctBlocksRowMajor(to, from, count);
  });
}

void idct(const py::array &c, const py::array &q, py::array &out, const py::object &workers) {
  const BlockSource s = describe(c, messages::python::kNotRealNumeric, messages::python::kIdctShape);
  const Tables tables = readTables(q, true);
  // One table for every block, or (C, 8, 8): table k for the blocks c[..., k, :, :], the
  // channel axis being the last before the blocks'.
  const py::ssize_t nd = c.ndim();
  if (tables.count != 1 && (nd < 3 || static_cast<std::size_t>(c.shape(nd - 3)) != tables.count))
    refuse(PyExc_ValueError, messages::python::kTableCount,
           "The coefficients' shape is " + shapeOf(c) +
               ", (..., C, 8, 8) with C the channels, and the tables' shape is " + shapeOf(q) + ".");
  // The blocks' own order for the tables too.
  std::vector<double> rowMajor(tables.values.size());
  for (std::size_t k = 0; k < tables.count; ++k)
    for (std::size_t r = 0; r < 8; ++r)
      for (std::size_t col = 0; col < 8; ++col)
        rowMajor[kBlockValues * k + 8 * r + col] = tables.values[kBlockValues * k + r + 8 * col];
  const double *table = rowMajor.data();
  const std::size_t channels = tables.count;
  double *result = outputData(out, c);
  const std::size_t threads = workerCount(workers);
  // Blocks first .. first + count - 1 of the stack, in C order, whose channels are
  // therefore first % C, first % C + 1, ... in turn.
  const auto transform = [table, channels](double *to, const double *from, std::size_t first, std::size_t count) {
    if (channels == 1) return idctBlocksRowMajor(to, from, table, count);
    for (std::size_t i = 0; i < count; ++i)
      idctBlocksRowMajor(to + kBlockValues * i, from + kBlockValues * i,
                         table + kBlockValues * ((first + i) % channels), 1);
  };
  eachPart(s, result, threads, transform);
}

}  // namespace blockdct::python
