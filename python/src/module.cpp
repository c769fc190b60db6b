// blockdct._ext: the gateway between NumPy arrays and the transform library. The Python
// layer (blockdct/_transforms.py, _codec.py) turns arguments into arrays and calls these;
// every check and refusal is made here, with the Python package's sentences
// (messages/python_refusals.def), which the module also exports for the Python layer's own
// refusals.
//
// Each function takes what it needs of its arguments (addresses, shapes, strides, dtypes)
// into plain values while it holds the interpreter's lock, and releases the lock only
// around the library's work, during which it touches no Python object: no reference is
// taken or dropped and no exception is made, since other threads run Python meanwhile.
#include <pybind11/pybind11.h>

#include "entry_points.h"
#include "messages.h"

namespace py = pybind11;
namespace sentences = blockdct::messages::python;

PYBIND11_MODULE(_ext, m) {
  m.doc() = "The transform library behind blockdct's functions; call those instead.";
  m.def("fdct", &blockdct::python::fdct, py::arg("a"), py::arg("out"), py::arg("workers") = py::none(),
        "Forward transform of every trailing 8x8 block of a into out, a C-contiguous float64 array.");
  m.def("idct", &blockdct::python::idct, py::arg("c"), py::arg("q"), py::arg("out"), py::arg("workers") = py::none(),
        "Inverse transform of every trailing 8x8 block of c into out, with the (8, 8) table q, or with "
        "the (C, 8, 8) tables q[k] for the blocks c[..., k, :, :].");
  m.def("encode", &blockdct::python::encode, py::arg("img"), py::arg("q"), py::arg("workers") = py::none(),
        "The uint8 image img, (H, W) or (H, W, C), to its new quantised int16 blocks, "
        "(ceil(H/8), ceil(W/8)[, C], 8, 8), with the (8, 8) table q or the (C, 8, 8) tables.");
  m.def("decode", &blockdct::python::decode, py::arg("c"), py::arg("q"), py::arg("shape"),
        py::arg("workers") = py::none(),
        "The blocks c, (ceil(H/8), ceil(W/8)[, C], 8, 8), back to a new uint8 image of the given shape, "
        "(H, W) or (H, W, C), with the (8, 8) table q or the (C, 8, 8) tables.");

  // The sentences the Python layers refuse with themselves (blockdct.dask's before any
  // chunk exists).
  m.attr("NOT_REAL_NUMERIC") = sentences::kNotRealNumeric;
  m.attr("DCT_SHAPE") = sentences::kDctShape;
  m.attr("IDCT_SHAPE") = sentences::kIdctShape;
  m.attr("BAD_IMAGE") = sentences::kBadImage;
  m.attr("BAD_SHAPE") = sentences::kBadShape;
  m.attr("BAD_STACK") = sentences::kBadStack;
  m.attr("TABLE_NOT_REAL_NUMERIC") = sentences::kTableNotRealNumeric;
  m.attr("TABLE_SHAPE") = sentences::kTableShape;
  m.attr("TABLES_SHAPE") = sentences::kTablesShape;
  m.attr("TABLE_VALUES") = sentences::kTableValues;
  m.attr("TABLE_COUNT") = sentences::kTableCount;
  m.attr("BAD_OUTPUT") = sentences::kBadOutput;
  m.attr("NOT_UINT8") = sentences::kNotUint8;
}
