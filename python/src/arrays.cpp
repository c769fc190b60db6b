/*
 * Turns NumPy arrays of 8 by 8 blocks, whatever their real dtype, strides or byte order, into
 * packed row-major blocks of doubles or int16. describe checks an array once and reduces it to a
 * BlockSource, a raw pointer with strides, from which gather then copies any run of blocks. It
 * stores the array's data pointer as it is, so the array has to outlive the gathers. readTables
 * goes through the same path and then transposes each table. Bad input leaves through refuse,
 * which sets a Python exception and throws, so code after a call to it can rely on the check.
 */
#include "arrays.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "messages.h"
#include "parallel.h"
#include "rules.h"

namespace blockdct::python {

namespace {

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
    // Tested last: where long double is 8 bytes wide, the line above has already taken it as
    // Double.
    if (size == sizeof(long double)) return Element::LongDouble;
  }
  refuse(PyExc_TypeError, message);
}

// One stored value, from bytes in either order.
template <class T, bool Swap>
T load(const char *p) {
  // Copied through bytes because a strided array may hold its values at addresses not aligned for
  // T.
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
    // Zero and the subnormals have no implicit leading bit: fraction 1 gives 2^-24.
    magnitude = std::ldexp(static_cast<double>(fraction), -24);
  } else if (exponent == 31) {
    magnitude = fraction == 0 ? HUGE_VAL : std::numeric_limits<double>::quiet_NaN();
  } else {
    // Adding 1024 restores the implicit leading bit, and 25 is the bias 15 plus the 10 fraction
    // bits. For 0x3c00, exponent 15 and fraction 0 give 1024 * 2^-10 = 1.
    magnitude = std::ldexp(static_cast<double>(fraction + 1024), exponent - 25);
  }
  // The sign goes on last, so that 0x8000 becomes -0.0 and keeps its sign.
  return negative ? -magnitude : magnitude;
}

// One stored value as a double, exactly as NumPy's conversion to float64 gives it.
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

// A constant expression, so that gatherAs can fix its step between packed values at compile time.
constexpr std::size_t elementSize(Element e) {
  switch (e) {
    case Element::Bool:
    case Element::Int8:
    case Element::UInt8: return 1;
    case Element::Int16:
    case Element::UInt16:
    case Element::Half: return 2;
    case Element::Int32:
    case Element::UInt32:
    case Element::Float: return 4;
    case Element::Int64:
    case Element::UInt64:
    case Element::Double: return 8;
    case Element::LongDouble: return sizeof(long double);
  }
  return 1;
}

// The first byte of block `index`, counted in C order of the outer axes.
const char *blockAt(const BlockSource &s, std::size_t index) {
  // Peels the index apart from the last axis, which runs fastest: for outer shape (2, 3), index 4
  // gives 4 % 3 = 1 and then 1 % 2 = 1, block (1, 1). An axis of length 0 would divide by zero, so
  // callers must have a block to ask for.
  const char *at = s.data;
  for (std::size_t i = s.outerShape.size(); i-- > 0;) {
    const auto n = static_cast<std::size_t>(s.outerShape[i]);
    at += static_cast<py::ssize_t>(index % n) * s.outerStrides[i];
    index /= n;
  }
  return at;
}

// One stored value in the gather's destination type: a double, or an int16 as it is.
template <class Dst, Element E, bool Swap>
Dst storedAs(const char *p) {
  if constexpr (std::is_same<Dst, std::int16_t>::value) {
    static_assert(E == Element::Int16, "only int16 is gathered as int16");
    return load<std::int16_t, Swap>(p);
  } else {
    return valueAt<E, Swap>(p);
  }
}

// Copies blocks first to first + count - 1 into dst, 64 values each in row-major order. The caller
// keeps the range within s.blocks and gives dst room for all of them; neither is checked here.
template <Element E, bool Swap, class Dst = double>
void gatherAs(Dst *dst, const BlockSource &s, std::size_t first, std::size_t count) {
  // Must come first: an empty outer axis would divide by zero below, and the loop tests its count
  // only after copying a block.
  if (count == 0) return;
  const py::ssize_t sr = s.rowStride, sc = s.colStride;
  std::vector<py::ssize_t> index(s.outerShape.size(), 0);
  // The outer index of block `first`, then one step at a time.
  for (std::size_t i = index.size(), rest = first; i-- > 0;) {
    const auto n = static_cast<std::size_t>(s.outerShape[i]);
    index[i] = static_cast<py::ssize_t>(rest % n);
    rest /= n;
  }
  const char *p = blockAt(s, first);
  // Rows and blocks whose values lie next to each other, as in C order, are read with a
  // step the compiler knows.
  constexpr py::ssize_t kSize = static_cast<py::ssize_t>(elementSize(E));
  // For doubles, packed rows have a column stride of 8 bytes, and a packed block also has a row
  // stride of 64.
  const bool packedRows = sc == kSize, packedBlock = packedRows && sr == 8 * kSize;
  for (std::size_t b = 0;; dst += kBlockValues) {
    // The sizes must match too: int16 gathered as double has 2 bytes against 8 and takes the
    // converting branch below.
    if (packedBlock && sizeof(Dst) == kSize && !Swap && (E == Element::Double || E == Element::Int16)) {
      // The destination's own type, stored as it is: the block's bytes as they lie.
      std::memcpy(dst, p, sizeof(Dst) * kBlockValues);
    } else if (packedBlock) {
      for (int k = 0; k < 64; ++k) dst[k] = storedAs<Dst, E, Swap>(p + k * kSize);
    } else if (packedRows) {
      for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) dst[8 * r + c] = storedAs<Dst, E, Swap>(p + r * sr + c * kSize);
    } else {
      // Any other strides, such as those of a transposed or reversed view, where the steps may be
      // larger, swapped or negative.
      for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) dst[8 * r + c] = storedAs<Dst, E, Swap>(p + r * sr + c * sc);
    }
    // Leaves before stepping on, so p is not moved past the last block asked for.
    if (++b == count) return;
    // Counts up like an odometer, last axis first. With outer shape (2, 3), the step from (0, 2)
    // fills the last axis, takes its three strides back, sets it to 0 and carries into the first
    // axis, giving (1, 0).
    for (std::size_t i = index.size(); i-- > 0;) {
      p += s.outerStrides[i];
      if (++index[i] < s.outerShape[i]) break;
      p -= s.outerStrides[i] * s.outerShape[i];
      index[i] = 0;
    }
  }
}

using Gather = void (*)(double *, const BlockSource &, std::size_t, std::size_t);

template <Element E>
Gather gatherFor(bool swapped) {
  return swapped ? &gatherAs<E, true> : &gatherAs<E, false>;
}

// Chooses the conversion once per gather, so the copying loops need no test of the dtype. One-byte
// types have no byte order and ignore s.swapped.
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

}  // namespace

// Only the TypeError matters here; the element type found is dropped.
void checkReal(const py::array &a, const char *message) { elementOf(a.dtype(), message); }

// None means 1 worker, -1 one per hardware thread, and a positive number itself; 0 and anything
// below -1 are a ValueError.
std::size_t workerCount(const py::object &workers) {
  if (workers.is_none()) return 1;
  const std::string found = "It is " + py::repr(workers).cast<std::string>() + ".";
  // A whole number as operator.index takes it (NumPy's integers too), but not a bool.
  const bool boolean =
      PyBool_Check(workers.ptr()) || py::isinstance(workers, py::module_::import("numpy").attr("bool_"));
  if (boolean || !PyIndex_Check(workers.ptr())) refuse(PyExc_TypeError, messages::python::kWorkers, found);
  // Beyond Py_ssize_t a count is clipped to its range. An object that claims to be an index
  // and is none (a NumPy array of one element) is no whole number either.
  const Py_ssize_t n = PyNumber_AsSsize_t(workers.ptr(), nullptr);
  // -1 is both a valid request and the error return, so only a pending exception tells them apart.
  // Errors other than TypeError, such as one raised by the object's own __index__, pass through
  // unchanged.
  if (n == -1 && PyErr_Occurred()) {
    if (!PyErr_ExceptionMatches(PyExc_TypeError)) throw py::error_already_set();
    PyErr_Clear();
    refuse(PyExc_TypeError, messages::python::kWorkers, found);
  }
  // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1.
  if (n == -1) return std::max(1u, std::thread::hardware_concurrency());
  if (n < 1) refuse(PyExc_ValueError, messages::python::kWorkers, found);
  return static_cast<std::size_t>(n);
}

// Never returns. It needs the GIL, since it sets the Python error that error_already_set then
// picks up.
void refuse(PyObject *type, const char *sentence, const std::string &found) {
  PyErr_SetString(type, found.empty() ? sentence : (std::string(sentence) + " " + found).c_str());
  throw py::error_already_set();
}

std::string shapeOf(const py::array &a) {
  std::string text = "(";
  for (py::ssize_t i = 0; i < a.ndim(); ++i) {
    if (i) text += ", ";
    text += std::to_string(a.shape(i));
  }
  // One dimension gets Python's trailing comma, as in (8,).
  return text + (a.ndim() == 1 ? ",)" : ")");
}

BlockSource describe(const py::array &a, const char *typeMessage, const char *shapeMessage) {
  BlockSource s;
  s.element = elementOf(a.dtype(), typeMessage);
  s.swapped = !a.dtype().attr("isnative").cast<bool>();
  const auto nd = static_cast<std::size_t>(a.ndim());
  // The test of nd comes first because nd is unsigned, and nd - 2 would wrap for fewer than two
  // dimensions.
  if (nd < 2 || a.shape(nd - 2) != 8 || a.shape(nd - 1) != 8)
    refuse(PyExc_ValueError, shapeMessage, "Its shape is " + shapeOf(a) + ", which does not end in (8, 8).");
  s.rowStride = a.strides(nd - 2);
  s.colStride = a.strides(nd - 1);
  // Starting from 1 makes a plain 8 by 8 array one block; shape (3, 2, 8, 8) gives 6, and an outer
  // axis of length 0 gives none.
  s.blocks = 1;
  for (std::size_t i = 0; i + 2 < nd; ++i) {
    s.outerShape.push_back(a.shape(i));
    s.outerStrides.push_back(a.strides(i));
    s.blocks *= static_cast<std::size_t>(a.shape(i));
  }
  s.data = static_cast<const char *>(a.data());
  // True only if the values can be read in place as a plain double array: native byte order, C
  // order without gaps, and an aligned start.
  s.contiguousDoubles = s.element == Element::Double && !s.swapped && (a.flags() & py::array::c_style) &&
                        reinterpret_cast<std::uintptr_t>(s.data) % alignof(double) == 0;
  return s;
}

void gather(double *dst, const BlockSource &s, std::size_t first, std::size_t count) {
  gatherFor(s)(dst, s, first, count);
}

// Does not look at s.element: the caller must have made sure that the source is int16.
void gather(std::int16_t *dst, const BlockSource &s, std::size_t first, std::size_t count) {
  if (s.swapped)
    gatherAs<Element::Int16, true>(dst, s, first, count);
  else
    gatherAs<Element::Int16, false>(dst, s, first, count);
}

Tables readTables(const py::array &q, bool anyValues) {
  const char *shapeMessage = messages::python::kTablesShape;
  // Tested ahead of the shape, so an array wrong in both ways gets the TypeError.
  elementOf(q.dtype(), messages::python::kTableNotRealNumeric);
  const py::ssize_t nd = q.ndim();
  if ((nd != 2 && nd != 3) || q.shape(nd - 2) != 8 || q.shape(nd - 1) != 8)
    refuse(PyExc_ValueError, shapeMessage, "Its shape is " + shapeOf(q) + ".");
  const BlockSource t = describe(q, messages::python::kTableNotRealNumeric, shapeMessage);
  Tables tables;
  tables.count = t.blocks;
  std::vector<double> rowMajor(kBlockValues * t.blocks);
  gather(rowMajor.data(), t, 0, t.blocks);
  // firstBadEntry gives the length when no entry is bad. With anyValues set, the values are taken
  // unchecked.
  if (!anyValues && rules::firstBadEntry(rowMajor.data(), rowMajor.size()) != rowMajor.size())
    refuse(PyExc_ValueError, messages::python::kTableValues);
  // Transposes each table from NumPy's row-major order to column-major: row 1, column 2 moves from
  // offset 10 to offset 17.
  tables.values.resize(rowMajor.size());
  for (std::size_t k = 0; k < t.blocks; ++k)
    for (std::size_t r = 0; r < 8; ++r)
      for (std::size_t c = 0; c < 8; ++c)
        tables.values[kBlockValues * k + r + 8 * c] = rowMajor[kBlockValues * k + 8 * r + c];
  return tables;
}

}  // namespace blockdct::python
