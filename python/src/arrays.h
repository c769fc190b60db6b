// Reading any NumPy array: where the 8x8 blocks of an array of shape (..., 8, 8) lie and
// how their values are stored, and their gather, of any real dtype, byte order and
// strides, into doubles in C order; and the refusals, with what was found appended.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "block_transform.h"

namespace blockdct::python {

namespace py = pybind11;

// Blocks per chunk, wherever blocks go through a scratch or an output a part at a time:
// 32 blocks of doubles are 16 KiB, which stay in a core's first cache while they are
// gathered and transformed.
inline constexpr std::size_t kChunkBlocks = 32;

enum class Element { Bool, Int8, UInt8, Int16, UInt16, Int32, UInt32, Int64, UInt64, Half, Float, Double, LongDouble };

// The blocks of an array of shape (..., 8, 8).
struct BlockSource {
  const char *data = nullptr;
  Element element = Element::Double;
  bool swapped = false;                               // stored in the other byte order
  std::vector<py::ssize_t> outerShape, outerStrides;  // the axes before the last two
  py::ssize_t rowStride = 0, colStride = 0;
  std::size_t blocks = 0;
  bool contiguousDoubles = false;  // native, aligned float64 in C order: blocks one after another
};

// A TypeError with `message` unless a's dtype holds real numbers: bool, integers, floats.
void checkReal(const py::array &a, const char *message);

// The blocks of `a`: a TypeError with `typeMessage` for a dtype that does not hold real
// numbers, a ValueError with `shapeMessage` and a's shape for one that does not end in
// (8, 8).
BlockSource describe(const py::array &a, const char *typeMessage, const char *shapeMessage);

// The blocks first .. first + count - 1, counted in C order of the outer axes, into dst as
// doubles in C order (row r, column c of block b at 64 b + 8 r + c), each value exactly as
// NumPy's conversion to float64 gives it. Needs no interpreter lock.
void gather(double *dst, const BlockSource &s, std::size_t first, std::size_t count);
// The same for int16 blocks of either byte order (s.element Int16), as int16.
void gather(std::int16_t *dst, const BlockSource &s, std::size_t first, std::size_t count);

// A's shape as NumPy prints it: "(2, 8, 8)", "(64,)".
std::string shapeOf(const py::array &a);

// Raises `type` (a ValueError, TypeError, ...) with the sentence and what follows it.
[[noreturn]] void refuse(PyObject *type, const char *sentence, const std::string &found = "");

// The tables of a codec call or of idct: (8, 8), or (C, 8, 8) for one per channel, of any
// real dtype and layout, whole numbers 1..65535 unless `anyValues`; as `count` tables of
// 64 doubles in the library's Block order (column-major).
struct Tables {
  std::vector<double> values;
  std::size_t count = 0;
};
Tables readTables(const py::array &q, bool anyValues);

}  // namespace blockdct::python
