// The functions of the extension module blockdct._ext (module.cpp), each in the file of
// its concern: transforms.cpp, codec.cpp and subsampled.cpp.
#pragma once

#include <pybind11/numpy.h>

#include <string>
#include <vector>

namespace blockdct::python {

// `workers` is the threads the call's blocks are split over: parallel.h's workerCount.
void fdct(const pybind11::array &a, pybind11::array &out, const pybind11::object &workers);
void idct(const pybind11::array &c, const pybind11::array &q, pybind11::array &out, const pybind11::object &workers);
pybind11::array encode(const pybind11::array &img, const pybind11::array &q, const pybind11::object &workers);
pybind11::array decode(const pybind11::array &c, const pybind11::array &q, const pybind11::object &shape,
                       const pybind11::object &workers);
pybind11::tuple encodePlanes(const pybind11::array &img, const pybind11::array &q, const std::string &subsampling,
                             const pybind11::object &workers);
pybind11::array decodePlanes(const pybind11::sequence &planes, const pybind11::array &q, const pybind11::object &shape,
                             const std::string &subsampling, const pybind11::object &workers);
pybind11::array recompressStack(const pybind11::array &c, const pybind11::array &q1, const pybind11::array &q2,
                                const pybind11::object &shape, const pybind11::object &workers);
pybind11::tuple recompressPlanes(const pybind11::sequence &planes, const pybind11::array &q1,
                                 const pybind11::array &q2, const pybind11::object &shape,
                                 const std::string &subsampling, const pybind11::object &workers);

}  // namespace blockdct::python
