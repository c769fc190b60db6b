// The functions of the extension module blockdct._ext (module.cpp), each in the file of
// its concern: transforms.cpp and codec.cpp.
#pragma once

#include <pybind11/numpy.h>

namespace blockdct::python {

// `workers` is the threads the call's blocks are split over: parallel.h's workerCount.
void fdct(const pybind11::array &a, pybind11::array &out, const pybind11::object &workers);
void idct(const pybind11::array &c, const pybind11::array &q, pybind11::array &out, const pybind11::object &workers);
pybind11::array encode(const pybind11::array &img, const pybind11::array &q, const pybind11::object &workers);
pybind11::array decode(const pybind11::array &c, const pybind11::array &q, const pybind11::object &shape,
                       const pybind11::object &workers);

}  // namespace blockdct::python
