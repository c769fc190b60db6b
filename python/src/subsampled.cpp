// Chroma subsampling and recompression: an (H, W, 3) YCbCr image to three planes' int16
// blocks, each (ceil(h/8), ceil(w/8), 8, 8) for its plane of h x w samples, and back; and
// coefficients decoded with one set of tables and encoded with another, equal to decode
// then encode. The library's entry points walk each plane a block row at a time; here the
// block rows are split over the call's workers in groups that begin where a chroma block
// row does (16 image rows at 4:2:0, 8 otherwise), so every part pads and crops as the whole.
// Coefficients are int16 arrays of any strides, native and aligned: the Python layer makes
// every other form so, or refuses it, before it calls these.
#include <Python.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "arrays.h"
#include "codec.h"
#include "entry_points.h"
#include "messages.h"
#include "parallel.h"
#include "recompress.h"
#include "rules.h"
#include "subsample.h"

namespace blockdct::python {

namespace {

namespace sentences = messages::python;

const char *const kPlaneNames[3] = {"Y", "Cb", "Cr"};

Subsampling subsamplingOf(const std::string &name) {
  if (name == "4:4:4") return Subsampling::none;
  if (name == "4:2:2") return Subsampling::horizontal;
  if (name == "4:2:0") return Subsampling::both;
  refuse(PyExc_ValueError, sentences::kSubsampling, "It is '" + name + "'.");
}

std::ptrdiff_t step(const py::array &a, py::ssize_t axis) {
  return static_cast<std::ptrdiff_t>(a.strides(axis) / a.itemsize());
}

std::string tupleText(const std::vector<py::ssize_t> &v) {
  std::string text = "(";
  for (std::size_t i = 0; i < v.size(); ++i) text += (i ? ", " : "") + std::to_string(v[i]);
  return text + (v.size() == 1 ? ",)" : ")");
}

std::vector<py::ssize_t> shapeVector(const py::array &a) { return {a.shape(), a.shape() + a.ndim()}; }

// The blocks of a plane of `size`, with `channels` planes in one array when more than one.
std::vector<py::ssize_t> gridOf(PlaneSize size, std::size_t channels) {
  std::vector<py::ssize_t> grid = {static_cast<py::ssize_t>(tilesAlong(size.height)),
                                   static_cast<py::ssize_t>(tilesAlong(size.width))};
  if (channels > 1) grid.push_back(static_cast<py::ssize_t>(channels));
  grid.push_back(8);
  grid.push_back(8);
  return grid;
}

// The layout of an int16 stack of shape (rows, cols[, C], 8, 8) from its strides.
StackLayout stackOf(const py::array &c) {
  const py::ssize_t nd = c.ndim();
  return {step(c, 0), step(c, 1), nd == 5 ? step(c, 2) : 0, step(c, nd - 2), step(c, nd - 1)};
}

void checkTableCount(const Tables &tables, const py::array &q, std::size_t channels) {
  if (!rules::isTableCount(tables.count, channels))
    refuse(PyExc_ValueError, sentences::kTableCount,
           "The image has " + std::to_string(channels) + " channels and the tables' shape is " + shapeOf(q) + ".");
}

// The image's size from a shape the Python layer has read: (H, W) or (H, W, C).
struct Size {
  std::size_t height, width, channels;
  std::vector<py::ssize_t> dims;
};

Size sizeOf(const std::vector<py::ssize_t> &dims) {
  if (dims.size() != 2 && dims.size() != 3) refuse(PyExc_ValueError, sentences::kBadShape);
  for (py::ssize_t d : dims)
    if (d < 0) refuse(PyExc_ValueError, sentences::kBadShape, "It is " + tupleText(dims) + ".");
  return {static_cast<std::size_t>(dims[0]), static_cast<std::size_t>(dims[1]),
          dims.size() == 3 ? static_cast<std::size_t>(dims[2]) : 1, dims};
}

// The shape the Python layer has read, a tuple of whole numbers.
std::vector<py::ssize_t> shapeFrom(const py::object &shape) {
  std::vector<py::ssize_t> dims;
  for (const py::handle item : py::reinterpret_borrow<py::sequence>(shape)) dims.push_back(item.cast<py::ssize_t>());
  return dims;
}

// The image of three planes that subsampled coefficients decode to: (H, W) is (H, W, 3).
Size planesImage(std::vector<py::ssize_t> dims) {
  if (dims.size() == 2) dims.push_back(3);
  return sizeOf(dims);
}

// Three planes, each a stack of its own, at every subsampling ('4:4:4' too).
void checkThreeChannels(const Size &size) {
  if (size.channels != 3)
    refuse(PyExc_ValueError, sentences::kSubsamplingChannels, "The image's shape is " + tupleText(size.dims) + ".");
}

// Native, aligned int16, which the library reads where it lies.
void checkInt16(const py::array &c, const std::string &what) {
  bool readable = c.dtype().kind() == 'i' && c.itemsize() == 2 && c.dtype().attr("isnative").cast<bool>() &&
                  reinterpret_cast<std::uintptr_t>(c.data()) % 2 == 0;
  for (py::ssize_t i = 0; readable && i < c.ndim(); ++i) readable = c.strides(i) % 2 == 0;
  if (!readable)
    refuse(PyExc_TypeError, sentences::kCoefficientsInt16,
           what + " is of dtype " + py::str(c.dtype()).cast<std::string>() + ".");
}

// The three planes' stacks, checked against the image's planes: each an int16 array of its
// plane's block grid. What is wrong with them is said after the sentence, with a hint for
// the planes given in another order and for a chroma plane's size given as the image's.
std::array<py::array, 3> planesOf(const py::sequence &planes, const Size &size, Subsampling s, const char *name) {
  if (py::len(planes) != 3)
    refuse(PyExc_ValueError, sentences::kSubsampledPlanes, "There are " + std::to_string(py::len(planes)) + ".");
  std::array<py::array, 3> out;
  std::array<std::vector<py::ssize_t>, 3> want;
  for (std::size_t p = 0; p < 3; ++p) {
    const py::object item = planes[p];
    if (!py::isinstance<py::array>(item))
      refuse(PyExc_TypeError, sentences::kSubsampledPlanes,
             std::string("Plane ") + kPlaneNames[p] + " is a " +
                 py::str(py::type::of(item).attr("__name__")).cast<std::string>() + ".");
    out[p] = py::reinterpret_borrow<py::array>(item);
    want[p] = gridOf(subsampledPlane(size.height, size.width, s, p), 1);
  }
  for (std::size_t p = 0; p < 3; ++p) {
    const std::vector<py::ssize_t> got = shapeVector(out[p]);
    if (got == want[p]) continue;
    const PlaneSize ps = subsampledPlane(size.height, size.width, s, p);
    std::string found = "For an image of shape " + tupleText(size.dims) + " at " + name + ", plane " +
                        std::to_string(p) + " (" + kPlaneNames[p] + ") is " + std::to_string(ps.height) + " x " +
                        std::to_string(ps.width) + " samples, " + tupleText(want[p]) + ", not " + tupleText(got) + ".";
    std::array<std::vector<py::ssize_t>, 3> given = {shapeVector(out[0]), shapeVector(out[1]), shapeVector(out[2])};
    std::array<std::vector<py::ssize_t>, 3> wanted = want;
    std::sort(given.begin(), given.end());
    std::sort(wanted.begin(), wanted.end());
    if (given == wanted) {
      found += " The planes go in the order Y, Cb, Cr.";
    } else if (p == 0 && shapeVector(out[1]) == want[0]) {
      found += " The shape to give is the whole image's, (H, W) or (H, W, 3), not a chroma plane's.";
    }
    refuse(PyExc_ValueError, sentences::kPlaneStack, found);
  }
  for (std::size_t p = 0; p < 3; ++p) checkInt16(out[p], std::string("Plane ") + kPlaneNames[p]);
  return out;
}

// Image rows per part's unit: one chroma block row's.
std::size_t unitRows(Subsampling s) { return s == Subsampling::both ? 16 : 8; }

// The parts for `workers` threads over an image's units, each with kBlocksPerThread blocks
// at the least.
std::size_t unitParts(std::size_t workers, std::size_t height, std::size_t width, Subsampling s, std::size_t *units) {
  const std::size_t rows = unitRows(s);
  *units = height / rows + (height % rows != 0);
  const std::size_t perUnit = std::max<std::size_t>(1, 3 * tilesAlong(width) * (rows / 8));
  return partsFor(workers, *units, (kBlocksPerThread + perUnit - 1) / perUnit);
}

// Units begin .. end - 1 of an image: its rows, and each plane's first block row.
struct UnitPart {
  std::ptrdiff_t firstRow;
  std::size_t rows;
  std::size_t blockRow[3];
};

UnitPart unitPart(std::size_t height, Subsampling s, std::size_t begin, std::size_t end) {
  const std::size_t rows = unitRows(s), first = rows * begin;
  const std::size_t luma = begin * (rows / 8);
  return {static_cast<std::ptrdiff_t>(first), std::min(height, rows * end) - first, {luma, begin, begin}};
}

std::ptrdiff_t at(std::size_t index, std::ptrdiff_t step) { return static_cast<std::ptrdiff_t>(index) * step; }

}  // namespace

py::tuple encodePlanes(const py::array &img, const py::array &q, const std::string &subsampling,
                       const py::object &workers) {
  const Subsampling s = subsamplingOf(subsampling);
  if (img.dtype().kind() != 'u' || img.itemsize() != 1)
    refuse(PyExc_TypeError, sentences::kNotUint8, "Its dtype is " + py::str(img.dtype()).cast<std::string>() + ".");
  if (img.ndim() != 2 && img.ndim() != 3)
    refuse(PyExc_ValueError, sentences::kBadImage, "Its shape is " + shapeOf(img) + ".");
  const Size size = sizeOf(shapeVector(img));
  checkThreeChannels(size);
  const Tables tables = readTables(q, false);
  checkTableCount(tables, q, 3);
  const ImageLayout layout = {size.height,  size.width,   size.channels,
                              step(img, 0), step(img, 1), img.ndim() == 3 ? step(img, 2) : 0};
  std::array<py::array_t<std::int16_t>, 3> out;
  std::int16_t *coef[3];
  StackLayout stacks[3];
  for (std::size_t p = 0; p < 3; ++p) {
    out[p] = py::array_t<std::int16_t>(gridOf(subsampledPlane(size.height, size.width, s, p), 1));
    coef[p] = out[p].mutable_data();
    stacks[p] = stackOf(out[p]);
  }
  std::size_t units = 0;
  const std::size_t parts = unitParts(workerCount(workers), size.height, size.width, s, &units);
  const auto *samples = static_cast<const std::uint8_t *>(img.data());
  {
    py::gil_scoped_release unlocked;
    runParts(parts, units, [&](std::size_t, std::size_t begin, std::size_t end) {
      const UnitPart part = unitPart(size.height, s, begin, end);
      ImageLayout piece = layout;
      piece.height = part.rows;
      std::int16_t *partCoef[3];
      for (std::size_t p = 0; p < 3; ++p) partCoef[p] = coef[p] + at(part.blockRow[p], stacks[p].blockRowStep);
      encodeSubsampled(partCoef, stacks, samples + part.firstRow * layout.rowStep, piece, s, tables.values.data(),
                       tables.count);
    });
  }
  return py::make_tuple(out[0], out[1], out[2]);
}

py::array decodePlanes(const py::sequence &planes, const py::array &q, const py::object &shapeArg,
                       const std::string &subsampling, const py::object &workers) {
  const std::vector<py::ssize_t> shape = shapeFrom(shapeArg);
  const Subsampling s = subsamplingOf(subsampling);
  const Size size = planesImage(shape);
  checkThreeChannels(size);
  const std::array<py::array, 3> in = planesOf(planes, size, s, subsampling.c_str());
  const Tables tables = readTables(q, false);
  checkTableCount(tables, q, 3);
  py::array_t<std::uint8_t> out(size.dims);
  const ImageLayout layout = {size.height, size.width, 3, step(out, 0), step(out, 1), step(out, 2)};
  const std::int16_t *coef[3];
  StackLayout stacks[3];
  for (std::size_t p = 0; p < 3; ++p) {
    coef[p] = static_cast<const std::int16_t *>(in[p].data());
    stacks[p] = stackOf(in[p]);
  }
  std::size_t units = 0;
  const std::size_t parts = unitParts(workerCount(workers), size.height, size.width, s, &units);
  auto *samples = out.mutable_data();
  {
    py::gil_scoped_release unlocked;
    runParts(parts, units, [&](std::size_t, std::size_t begin, std::size_t end) {
      const UnitPart part = unitPart(size.height, s, begin, end);
      ImageLayout piece = layout;
      piece.height = part.rows;
      const std::int16_t *partCoef[3];
      for (std::size_t p = 0; p < 3; ++p) partCoef[p] = coef[p] + at(part.blockRow[p], stacks[p].blockRowStep);
      decodeSubsampled(samples + part.firstRow * layout.rowStep, piece, partCoef, stacks, s, tables.values.data(),
                       tables.count);
    });
  }
  return std::move(out);
}

py::array recompressStack(const py::array &c, const py::array &q1, const py::array &q2, const py::object &shapeArg,
                          const py::object &workers) {
  const std::vector<py::ssize_t> shape = shapeFrom(shapeArg);
  const Size size = sizeOf(shape);
  // As decode reads it: (rows, cols, 8, 8) for (H, W), (rows, cols, C, 8, 8) for (H, W, C).
  std::vector<py::ssize_t> want = gridOf({size.height, size.width}, 1);
  if (shape.size() == 3) want.insert(want.begin() + 2, shape[2]);
  if (shapeVector(c) != want)
    refuse(PyExc_ValueError, sentences::kBadStack,
           "For an image of shape " + tupleText(shape) + " that is " + tupleText(want) + ", not " + shapeOf(c) + ".");
  checkInt16(c, "The array");
  const Tables t1 = readTables(q1, false), t2 = readTables(q2, false);
  checkTableCount(t1, q1, size.channels);
  checkTableCount(t2, q2, size.channels);
  py::array_t<std::int16_t> out(shapeVector(c));
  const StackLayout inStack = stackOf(c), outStack = stackOf(out);
  const auto *in = static_cast<const std::int16_t *>(c.data());
  auto *coef = out.mutable_data();
  const std::size_t rows = tilesAlong(size.height);
  const std::size_t perRow = std::max<std::size_t>(1, tilesAlong(size.width) * size.channels);
  const std::size_t parts = partsFor(workerCount(workers), rows, (kBlocksPerThread + perRow - 1) / perRow);
  {
    py::gil_scoped_release unlocked;
    runParts(parts, rows, [&](std::size_t, std::size_t begin, std::size_t end) {
      const std::size_t height = std::min(size.height, 8 * end) - 8 * begin;
      recompressImage(coef + at(begin, outStack.blockRowStep), outStack, in + at(begin, inStack.blockRowStep), inStack,
                      height, size.width, size.channels, t1.values.data(), t1.count, t2.values.data(), t2.count);
    });
  }
  return std::move(out);
}

py::tuple recompressPlanes(const py::sequence &planes, const py::array &q1, const py::array &q2,
                           const py::object &shapeArg, const std::string &subsampling, const py::object &workers) {
  const std::vector<py::ssize_t> shape = shapeFrom(shapeArg);
  const Subsampling s = subsamplingOf(subsampling);
  const Size size = planesImage(shape);
  checkThreeChannels(size);
  const std::array<py::array, 3> in = planesOf(planes, size, s, subsampling.c_str());
  const Tables t1 = readTables(q1, false), t2 = readTables(q2, false);
  checkTableCount(t1, q1, 3);
  checkTableCount(t2, q2, 3);
  std::array<py::array_t<std::int16_t>, 3> out;
  const std::int16_t *coefIn[3];
  std::int16_t *coefOut[3];
  StackLayout inStacks[3], outStacks[3];
  for (std::size_t p = 0; p < 3; ++p) {
    out[p] = py::array_t<std::int16_t>(shapeVector(in[p]));
    coefIn[p] = static_cast<const std::int16_t *>(in[p].data());
    coefOut[p] = out[p].mutable_data();
    inStacks[p] = stackOf(in[p]);
    outStacks[p] = stackOf(out[p]);
  }
  std::size_t units = 0;
  const std::size_t parts = unitParts(workerCount(workers), size.height, size.width, s, &units);
  {
    py::gil_scoped_release unlocked;
    runParts(parts, units, [&](std::size_t, std::size_t begin, std::size_t end) {
      const UnitPart part = unitPart(size.height, s, begin, end);
      const std::int16_t *partIn[3];
      std::int16_t *partOut[3];
      for (std::size_t p = 0; p < 3; ++p) {
        partIn[p] = coefIn[p] + at(part.blockRow[p], inStacks[p].blockRowStep);
        partOut[p] = coefOut[p] + at(part.blockRow[p], outStacks[p].blockRowStep);
      }
      recompressSubsampled(partOut, outStacks, partIn, inStacks, part.rows, size.width, s, t1.values.data(), t1.count,
                           t2.values.data(), t2.count);
    });
  }
  return py::make_tuple(out[0], out[1], out[2]);
}

}  // namespace blockdct::python
