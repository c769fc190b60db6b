// The fused codec: encode from a uint8 image to its int16 coefficient stack, decode back,
// each one pass of the library's codec layer over the arrays where they lie, their strides
// taken as the layouts' element steps, with one (8, 8) table for every channel or a
// (C, 8, 8) table per channel. Coefficients of another dtype, byte order or alignment are
// gathered a chunk of blocks at a time (int16 as int16, every other dtype into float64)
// and decoded from there.
#include "codec.h"

#include <Python.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "arrays.h"
#include "entry_points.h"
#include "messages.h"
#include "pages.h"
#include "parallel.h"
#include "rules.h"

namespace blockdct::python {

namespace {

namespace sentences = messages::python;

bool nativeAligned(const py::array &a) {
  const auto size = static_cast<py::ssize_t>(a.itemsize());
  if (!a.dtype().attr("isnative").cast<bool>() || reinterpret_cast<std::uintptr_t>(a.data()) % size != 0) return false;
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
ImageLayout imageLayout(const py::array &img) {
  const bool colour = img.ndim() == 3;
  return {static_cast<std::size_t>(img.shape(0)),
          static_cast<std::size_t>(img.shape(1)),
          colour ? static_cast<std::size_t>(img.shape(2)) : 1,
          step(img, 0),
          step(img, 1),
          colour ? step(img, 2) : 0};
}

// The coefficient shape of an image of `dims`: (ceil(H/8), ceil(W/8)[, C], 8, 8).
std::vector<py::ssize_t> gridOf(const std::vector<py::ssize_t> &dims) {
  std::vector<py::ssize_t> grid = {static_cast<py::ssize_t>(tilesAlong(static_cast<std::size_t>(dims[0]))),
                                   static_cast<py::ssize_t>(tilesAlong(static_cast<std::size_t>(dims[1])))};
  if (dims.size() == 3) grid.push_back(dims[2]);
  grid.push_back(8);
  grid.push_back(8);
  return grid;
}

std::string tupleText(const std::vector<py::ssize_t> &v) {
  std::string text = "(";
  for (std::size_t i = 0; i < v.size(); ++i) text += (i ? ", " : "") + std::to_string(v[i]);
  return text + (v.size() == 1 ? ",)" : ")");
}

void checkTableCount(const Tables &tables, const py::array &q, std::size_t channels) {
  if (!rules::isTableCount(tables.count, channels))
    refuse(PyExc_ValueError, sentences::kTableCount,
           "The image has " + std::to_string(channels) + " channels and the tables' shape is " + shapeOf(q) + ".");
}

// The image shape a decode call names: a tuple, list or 1-D array of two or three whole
// numbers, none negative (bool is not a number here; a dict or a set is no shape, nor a
// sequence whose length or items cannot be read).
std::vector<py::ssize_t> imageShape(const py::object &shape) {
  const auto bad = [&shape]() {
    refuse(PyExc_ValueError, sentences::kBadShape, "It is " + py::repr(shape).cast<std::string>() + ".");
  };
  // After a failed call of the sequence or number protocol: an error of the program's own
  // (KeyboardInterrupt, SystemExit) goes on as it is, any other is a shape that is none.
  const auto unreadable = [&bad]() {
    if (!PyErr_ExceptionMatches(PyExc_Exception)) throw py::error_already_set();
    PyErr_Clear();
    bad();
  };
  if (!PySequence_Check(shape.ptr()) || PyUnicode_Check(shape.ptr()) || PyBytes_Check(shape.ptr())) bad();
  const Py_ssize_t n = PySequence_Size(shape.ptr());
  if (n < 0) unreadable();
  if (n != 2 && n != 3) bad();
  const py::object numpyBool = py::module_::import("numpy").attr("bool_");
  std::vector<py::ssize_t> dims;
  for (Py_ssize_t i = 0; i < n; ++i) {
    PyObject *read = PySequence_GetItem(shape.ptr(), i);
    if (read == nullptr) unreadable();
    const py::object item = py::reinterpret_steal<py::object>(read);
    const bool boolean = PyBool_Check(item.ptr()) || py::isinstance(item, numpyBool);
    if (boolean || !PyIndex_Check(item.ptr())) bad();
    const Py_ssize_t v = PyNumber_AsSsize_t(item.ptr(), PyExc_OverflowError);
    if (v == -1 && PyErr_Occurred()) unreadable();
    if (v < 0) bad();
    dims.push_back(v);
  }
  return dims;
}

// Block rows begin .. end - 1 of an image and of its stack, as an image and a stack of
// their own: the last part keeps the image's own edge, so every tile is padded or cropped
// as in the whole.
struct RowPart {
  std::ptrdiff_t imageOffset, stackOffset;
  ImageLayout layout;
};

RowPart rowPart(const ImageLayout &layout, std::ptrdiff_t blockRowStep, std::size_t begin, std::size_t end) {
  ImageLayout part = layout;
  part.height = std::min(layout.height, 8 * end) - 8 * begin;
  return {static_cast<std::ptrdiff_t>(8 * begin) * layout.rowStep, static_cast<std::ptrdiff_t>(begin) * blockRowStep,
          part};
}

// The parts to split an image's block rows into for `workers` threads, each with
// kBlocksPerThread blocks at the least.
std::size_t rowParts(std::size_t workers, const ImageLayout &layout) {
  const std::size_t perRow = std::max<std::size_t>(1, tilesAlong(layout.width) * layout.channels);
  return partsFor(workers, tilesAlong(layout.height), (kBlocksPerThread + perRow - 1) / perRow);
}

// Decodes coefficients that cannot be read where they lie: each block row, a chunk of
// columns at a time, gathered into `Word` (int16 for int16 of any byte order or alignment,
// float64 for everything else) and decoded into its part of the image. Everything it
// needs of `c` is read before the interpreter's lock is released.
template <class Word>
void decodeGathered(std::uint8_t *samples, const ImageLayout &layout, const py::array &c, const Tables &tables,
                    std::size_t workers) {
  const std::size_t channels = layout.channels, rows = tilesAlong(layout.height), cols = tilesAlong(layout.width);
  // A chunk of columns, so that each plane's blocks go through the transform a full chunk
  // at a time; fewer columns where the channels are more than a chunk (one at the least).
  const std::size_t perCol =
      std::max<std::size_t>(1, std::min({cols, kChunkBlocks * kChunkBlocks / std::max<std::size_t>(channels, 1)}));
  const BlockSource all = describe(c, sentences::kNotRealNumeric, sentences::kBadStack);
  // c[br, bc:bc + n] as blocks of their own, (n, 8, 8) or (n, C, 8, 8): the block row's
  // stride, and the part's axes, of which only n changes from chunk to chunk.
  const py::ssize_t blockRowStride = c.strides(0);
  BlockSource part = all;
  part.outerShape = {static_cast<py::ssize_t>(perCol)};
  part.outerStrides = {c.strides(1)};
  if (c.ndim() == 5) {
    part.outerShape.push_back(c.shape(2));
    part.outerStrides.push_back(c.strides(2));
  }
  const StackLayout stack = {static_cast<std::ptrdiff_t>(kBlockValues * channels * perCol),
                             static_cast<std::ptrdiff_t>(kBlockValues * channels),
                             static_cast<std::ptrdiff_t>(kBlockValues), 8, 1};
  // Each thread's own scratch and view of the chunk, made while the lock is held.
  const std::size_t parts = rowParts(workers, layout);
  std::vector<std::vector<Word>> scratches(parts, std::vector<Word>(kBlockValues * channels * perCol));
  std::vector<BlockSource> views(parts, part);
  py::gil_scoped_release unlocked;
  runParts(parts, rows, [&](std::size_t k, std::size_t begin, std::size_t end) {
    BlockSource &view = views[k];
    Word *scratch = scratches[k].data();
    for (std::size_t br = begin; br < end; ++br)
      for (std::size_t bc = 0; bc < cols; bc += perCol) {
        const std::size_t n = std::min(perCol, cols - bc);
        view.data = all.data + static_cast<py::ssize_t>(br) * blockRowStride +
                    static_cast<py::ssize_t>(bc) * view.outerStrides[0];
        view.outerShape[0] = static_cast<py::ssize_t>(n);
        view.blocks = n * channels;
        gather(scratch, view, 0, view.blocks);
        const std::size_t y = 8 * br, x = 8 * bc;
        const ImageLayout piece = {std::min<std::size_t>(8, layout.height - y),
                                   std::min(8 * n, layout.width - x),
                                   channels,
                                   layout.rowStep,
                                   layout.colStep,
                                   layout.channelStep};
        decodeImage(samples + static_cast<std::ptrdiff_t>(y) * layout.rowStep +
                        static_cast<std::ptrdiff_t>(x) * layout.colStep,
                    piece, scratch, stack, tables.values.data(), tables.count);
      }
  });
}

}  // namespace

py::array encode(const py::array &img, const py::array &q, const py::object &workers) {
  if (!isKind(img, 'u', 1))
    refuse(PyExc_TypeError, sentences::kNotUint8, "Its dtype is " + py::str(img.dtype()).cast<std::string>() + ".");
  if (img.ndim() != 2 && img.ndim() != 3)
    refuse(PyExc_ValueError, sentences::kBadImage, "Its shape is " + shapeOf(img) + ".");
  const Tables tables = readTables(q, false);
  const ImageLayout layout = imageLayout(img);
  checkTableCount(tables, q, layout.channels);
  const std::size_t parts = rowParts(workerCount(workers), layout);
  std::vector<py::ssize_t> dims(img.shape(), img.shape() + img.ndim());
  py::array_t<std::int16_t> out = freshOutput<std::int16_t>(gridOf(dims));
  const py::ssize_t nd = out.ndim();
  const bool colour = img.ndim() == 3;
  const StackLayout stack = {step(out, 0), step(out, 1), colour ? step(out, 2) : 0, step(out, nd - 2),
                             step(out, nd - 1)};
  const auto *samples = static_cast<const std::uint8_t *>(img.data());
  auto *coef = out.mutable_data();
  {
    py::gil_scoped_release unlocked;
    runParts(parts, tilesAlong(layout.height), [&](std::size_t, std::size_t begin, std::size_t end) {
      const RowPart part = rowPart(layout, stack.blockRowStep, begin, end);
      encodeImage(coef + part.stackOffset, stack, samples + part.imageOffset, part.layout, tables.values.data(),
                  tables.count);
    });
  }
  return std::move(out);
}

py::array decode(const py::array &c, const py::array &q, const py::object &shape, const py::object &workers) {
  checkReal(c, sentences::kNotRealNumeric);
  const Tables tables = readTables(q, false);
  // An image with no rows or no columns is a round trip of no blocks, as in the plug-ins.
  const std::vector<py::ssize_t> dims = imageShape(shape);
  const std::vector<py::ssize_t> want = gridOf(dims);
  if (!std::equal(want.begin(), want.end(), c.shape(), c.shape() + c.ndim()) ||
      want.size() != static_cast<std::size_t>(c.ndim()))
    refuse(PyExc_ValueError, sentences::kBadStack,
           "For an image of shape " + tupleText(dims) + " that is " + tupleText(want) + ", not " + shapeOf(c) + ".");
  const std::size_t channels = dims.size() == 3 ? static_cast<std::size_t>(dims[2]) : 1;
  checkTableCount(tables, q, channels);
  const std::size_t threads = workerCount(workers);
  py::array_t<std::uint8_t> out = freshOutput<std::uint8_t>(dims);
  const ImageLayout layout = imageLayout(out);
  auto *samples = out.mutable_data();
  // Native, aligned int16 and float64 coefficients are read where they lie, from their
  // address and element steps, taken here: nothing of c is touched once the lock is
  // released. Other int16 (unaligned, as chunks that come from another process may be, or
  // of the other byte order) is copied a chunk at a time into aligned int16, without a
  // conversion, since a C++ pointer to int16 may not be read at an odd address.
  const bool int16 = isKind(c, 'i', 2), readable = (int16 || isKind(c, 'f', 8)) && nativeAligned(c);
  if (!readable) {
    if (int16)
      decodeGathered<std::int16_t>(samples, layout, c, tables, threads);
    else
      decodeGathered<double>(samples, layout, c, tables, threads);
    return std::move(out);
  }
  const py::ssize_t nd = c.ndim();
  const StackLayout stack = {step(c, 0), step(c, 1), nd == 5 ? step(c, 2) : 0, step(c, nd - 2), step(c, nd - 1)};
  const void *coef = c.data();
  const std::size_t parts = rowParts(threads, layout);
  {
    py::gil_scoped_release unlocked;
    runParts(parts, tilesAlong(layout.height), [&](std::size_t, std::size_t begin, std::size_t end) {
      const RowPart part = rowPart(layout, stack.blockRowStep, begin, end);
      if (int16) {
        decodeImage(samples + part.imageOffset, part.layout,
                    static_cast<const std::int16_t *>(coef) + part.stackOffset, stack, tables.values.data(),
                    tables.count);
      } else {
        decodeImage(samples + part.imageOffset, part.layout, static_cast<const double *>(coef) + part.stackOffset,
                    stack, tables.values.data(), tables.count);
      }
    });
  }
  return std::move(out);
}

}  // namespace blockdct::python
