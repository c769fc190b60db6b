// Test controls of the stand-in host: making arrays of any class and shape, and seeing
// what a call created and reported.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "mex.h"

namespace standin {

struct ArraySpec {
  mxClassID classId = mxDOUBLE_CLASS;
  std::vector<mwSize> dims = {8, 8};
  bool complex = false;
  bool sparse = false;
};

// A new array of the spec, values zero. Arrays whose element count does not fit in
// memory get no data: a gateway must refuse them before it reads any.
mxArray *makeArray(const ArraySpec &spec);

// The array's storage as bytes, for filling values of any class.
unsigned char *bytes(mxArray *a);
std::size_t elementSize(mxClassID classId);

// Arrays created through the host interface (by a gateway) since the last reset().
int createdCount();
// Messages reported since the last reset(), oldest first.
const std::vector<std::string> &reports();

// Frees every array and forgets every report.
void reset();

}  // namespace standin
