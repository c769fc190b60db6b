// Test controls of the stand-in host: making arrays of any class and shape, and seeing
// what a call created and reported.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "mex.h"

namespace standin {

struct ArrayParams {
  mxClassID classId = mxDOUBLE_CLASS;
  std::vector<mwSize> dims = {8, 8};
  bool complex = false;
  bool sparse = false;
};

// A new array as the parameters say, values zero. Of an array too large to hold, only the first 64
// values are held: a gateway may read no more of it than a table's 64.
mxArray *makeArray(const ArrayParams &params);

// Arrays that the host interface creates fail, with the report "Out of memory.", beyond
// this many bytes; inputs beyond it are held in part, as above.
void setMaxBytes(std::size_t bytes);

// The array's storage as bytes, for filling values of any class, and how many of its
// elements it holds.
unsigned char *bytes(mxArray *a);
std::size_t heldElements(const mxArray *a);
std::size_t elementSize(mxClassID classId);

// Ways in which the host's array creation can go wrong, as a host's own fault: the array
// comes back empty (0x0), of class single, complex, 8x8 whatever was asked for, with
// fewer elements than its dimensions say, or without data. The fault holds until reset().
enum class OutputFault { None, Empty, Single, Complex, TwoDimensional, FewerElements, NoData };
void setOutputFault(OutputFault fault);

// Arrays created through the host interface (by a gateway) since the last reset(), and
// the last of them. Created arrays' bytes start as kFill, which makes no whole number.
int createdCount();
mxArray *lastCreated();
inline constexpr unsigned char kFill = 0xa5;
// Messages reported since the last reset(), oldest first, and the identifier of each: the
// one given to mexErrMsgIdAndTxt, or "" for mexErrMsgTxt.
const std::vector<std::string> &reports();
const std::vector<std::string> &identifiers();

// Frees every array, forgets every report and clears the output fault.
void reset();

}  // namespace standin
