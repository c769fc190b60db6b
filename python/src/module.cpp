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
  m.def("encode_planes", &blockdct::python::encodePlanes, py::arg("img"), py::arg("q"), py::arg("subsampling"),
        py::arg("workers") = py::none(),
        "The uint8 (H, W, 3) YCbCr image img to its three planes' new int16 blocks at the subsampling "
        "'4:2:2' or '4:2:0', each (ceil(h/8), ceil(w/8), 8, 8) for its plane of h x w samples.");
  m.def("decode_planes", &blockdct::python::decodePlanes, py::arg("planes"), py::arg("q"), py::arg("shape"),
        py::arg("subsampling"), py::arg("workers") = py::none(),
        "The three planes' int16 blocks back to a new uint8 image of shape (H, W, 3) or (H, W) given as "
        "(H, W), upsampled from the subsampling named.");
  m.def("recompress", &blockdct::python::recompressStack, py::arg("c"), py::arg("q1"), py::arg("q2"), py::arg("shape"),
        py::arg("workers") = py::none(),
        "The int16 blocks c of an image of the given shape decoded with q1 and encoded with q2, into a new "
        "array of c's shape.");
  m.def("recompress_planes", &blockdct::python::recompressPlanes, py::arg("planes"), py::arg("q1"), py::arg("q2"),
        py::arg("shape"), py::arg("subsampling"), py::arg("workers") = py::none(),
        "The three planes' int16 blocks decoded with q1 and encoded with q2, into three new arrays.");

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
  m.attr("SUBSAMPLING") = sentences::kSubsampling;
  m.attr("SUBSAMPLING_CHANNELS") = sentences::kSubsamplingChannels;
  m.attr("SUBSAMPLED_PLANES") = sentences::kSubsampledPlanes;
  m.attr("PLANE_STACK") = sentences::kPlaneStack;
  m.attr("PLANES_NEED_SUBSAMPLING") = sentences::kPlanesNeedSubsampling;
  m.attr("COEFFICIENTS_INT16") = sentences::kCoefficientsInt16;
}
