/*
 * Provides an in-memory substitute for the MEX array interface, so that gateway code can run
 * without MATLAB or Octave. Arrays made by a test and arrays made through the C functions both
 * come from newArray and belong to one static HostState, which the test controls read back and
 * replace. mxCreateNumericArray fills the storage, applies the chosen output fault and then counts
 * the array. Error functions only record their message and return, so a caller keeps running after
 * a report and must return by itself.
 */
#include "standin_host.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

struct mxArray {
  mxClassID classId;
  std::vector<mwSize> dims;
  bool complex;
  bool sparse;
  // The count that the interface reports. It can differ from the product of dims after a
  // FewerElements fault, and it exceeds held for an input that is held in part.
  std::size_t elements;
  // Held as doubles so that every class's data is suitably aligned.
  std::unique_ptr<double[]> data;
  std::size_t held = 0;          // elements that data holds
  std::vector<mxArray *> cells;  // a cell's elements, arrays of the host, or null
};

namespace standin {
namespace {

struct HostState {
  // Each array has its own allocation, so a raw mxArray pointer stays valid while this vector
  // grows, until the array is destroyed or the state is reset.
  std::vector<std::unique_ptr<mxArray>> arrays;
  std::vector<std::string> reports;
  std::vector<std::string> identifiers;
  int created = 0;
  // Not owned, and set by mxCreateNumericArray alone: creating a cell leaves it as it was.
  mxArray *last = nullptr;
  OutputFault fault = OutputFault::None;
};

HostState &host() {
  static HostState state;
  return state;
}

// Largest storage the stand-in hands out in full.
std::size_t maxBytes = std::size_t{1} << 31;

// Of an input too large to hold, the stand-in holds only this many first values: a
// gateway may read a table's first 64, and nothing of a stack it cannot create.
constexpr std::size_t kHeldPrefix = 64;

mxArray *newArray(const ArrayParams &params, bool input) {
  auto a = std::make_unique<mxArray>();
  a->classId = params.classId;
  a->dims = params.dims;
  while (a->dims.size() < 2) a->dims.push_back(1);
  a->complex = params.complex;
  a->sparse = params.sparse;
  // The element count, saturated where the product overflows.
  std::size_t elements = 1;
  // Once set, the flag keeps the count at the maximum for the dimensions that follow, yet a later
  // zero still makes the array empty. Testing for zero first also keeps the division below
  // defined.
  bool overflows = false;
  for (mwSize dim : a->dims) {
    const auto d = static_cast<std::size_t>(dim);
    if (d == 0) {
      elements = 0;
      overflows = false;
      break;
    }
    if (elements > std::numeric_limits<std::size_t>::max() / d) overflows = true;
    elements = overflows ? std::numeric_limits<std::size_t>::max() : elements * d;
  }
  a->elements = elements;
  // A cell of more than 2^20 elements keeps its count but gets no slots: mxGetCell then returns
  // null and mxSetCell does nothing.
  if (params.classId == mxCELL_CLASS && elements <= (std::size_t{1} << 20)) a->cells.assign(elements, nullptr);
  const std::size_t size = elementSize(params.classId);
  if (size != 0) {
    // Dividing the limit avoids a product that could overflow. With the initial limit of 2^31
    // bytes, up to 2^28 doubles fit.
    const bool fits = !overflows && elements <= maxBytes / size;
    if (fits || input) {
      const std::size_t held = fits ? elements : kHeldPrefix;
      // Rounds up to whole doubles and adds one, so that even an empty array has a non-null
      // pointer: three 1-byte values take 2 doubles, no values take 1. make_unique zeroes them.
      a->data = std::make_unique<double[]>((held * size + sizeof(double) - 1) / sizeof(double) + 1);
      a->held = held;
    }
  }
  host().arrays.push_back(std::move(a));
  return host().arrays.back().get();
}

// The array as a faulty host would have made it.
void spoil(mxArray *a, OutputFault fault) {
  switch (fault) {
    case OutputFault::None: break;
    case OutputFault::Empty:
      a->dims = {0, 0};
      a->elements = 0;
      break;
    // Only the class label changes; the storage keeps the size it had for the class asked for.
    case OutputFault::Single: a->classId = mxSINGLE_CLASS; break;
    case OutputFault::Complex: a->complex = true; break;
    case OutputFault::TwoDimensional:
      a->dims = {8, 8};
      a->elements = 64;
      break;
    // The dimensions stay, so they disagree with the count: 192 elements become 128, and 64 or
    // fewer become 0.
    case OutputFault::FewerElements: a->elements = a->elements > 64 ? a->elements - 64 : 0; break;
    case OutputFault::NoData: a->data.reset(); break;
  }
}

}  // namespace

// Zero means a class without plain storage, such as a cell; newArray then leaves data null.
std::size_t elementSize(mxClassID classId) {
  switch (classId) {
    case mxDOUBLE_CLASS:
    case mxINT64_CLASS:
    case mxUINT64_CLASS: return 8;
    case mxSINGLE_CLASS:
    case mxINT32_CLASS:
    case mxUINT32_CLASS: return 4;
    case mxINT16_CLASS:
    case mxUINT16_CLASS:
    case mxCHAR_CLASS: return 2;
    case mxINT8_CLASS:
    case mxUINT8_CLASS: return 1;
    case mxLOGICAL_CLASS: return sizeof(mxLogical);
    default: return 0;
  }
}

// Passing true marks an input: it may be held in part, takes no output fault and does not count as
// created.
mxArray *makeArray(const ArrayParams &params) { return newArray(params, true); }

// The limit lies outside HostState, so reset() does not restore it.
void setMaxBytes(std::size_t bytes) { maxBytes = bytes; }

void setOutputFault(OutputFault fault) { host().fault = fault; }

unsigned char *bytes(mxArray *a) { return reinterpret_cast<unsigned char *>(a->data.get()); }
// A NoData fault drops the storage but leaves held unchanged, so the pointer decides.
std::size_t heldElements(const mxArray *a) { return a->data ? a->held : 0; }

int createdCount() { return host().created; }
mxArray *lastCreated() { return host().last; }
const std::vector<std::string> &reports() { return host().reports; }
const std::vector<std::string> &identifiers() { return host().identifiers; }

void reset() { host() = HostState{}; }

}  // namespace standin

using standin::ArrayParams;

extern "C" {

mxArray *mxCreateNumericArray(mwSize ndim, const mwSize *dims, mxClassID classid, mxComplexity complexity) {
  mxArray *a = standin::newArray(ArrayParams{classid, std::vector<mwSize>(dims, dims + static_cast<std::size_t>(ndim)),
                                             complexity == mxCOMPLEX, false},
                                 false);
  // Like a host that reports a failed allocation and returns.
  if (!a->data) {
    // The array leaves the host before the report, so a failed creation changes neither the count
    // nor the last array.
    mxDestroyArray(a);
    mexErrMsgTxt("Out of memory.");
    return nullptr;
  }
  // The whole count can be written because an array created here is held in full or not at all.
  // The fill must precede spoil, which may drop the data or change the count.
  std::memset(a->data.get(), standin::kFill, a->elements * standin::elementSize(classid));
  standin::spoil(a, standin::host().fault);
  ++standin::host().created;
  standin::host().last = a;
  return a;
}

mxArray *mxCreateUninitNumericArray(standinUninitDim ndim, STANDIN_DIMS_CONST standinUninitDim *dims,
                                    mxClassID classid, mxComplexity complexity) {
  // The dimensions are copied because their type may differ from mwSize. Delegating keeps the
  // limit, the fault and the counting in one place.
  const std::vector<mwSize> narrowed(dims, dims + ndim);
  return mxCreateNumericArray(static_cast<mwSize>(ndim), narrowed.data(), classid, complexity);
}

// A pointer that the host does not own, null included, is ignored. Arrays stored in a destroyed
// cell stay with the host until they are destroyed themselves or reset() runs.
void mxDestroyArray(mxArray *a) {
  auto &arrays = standin::host().arrays;
  for (auto it = arrays.begin(); it != arrays.end(); ++it)
    if (it->get() == a) {
      arrays.erase(it);
      return;
    }
}

mwSize mxGetM(const mxArray *a) { return a->dims[0]; }

mwSize mxGetN(const mxArray *a) {
  // The product of every dimension after the first, as MATLAB and Octave report it.
  mwSize n = 1;
  // A 10 x 12 x 3 array reports 36. newArray pads dims to two entries, so the first is present for
  // mxGetM too.
  for (std::size_t i = 1; i < a->dims.size(); ++i) n *= a->dims[i];
  return n;
}

mwSize mxGetNumberOfDimensions(const mxArray *a) { return static_cast<mwSize>(a->dims.size()); }
STANDIN_DIMS_CONST mwSize *mxGetDimensions(const mxArray *a) { return const_cast<mwSize *>(a->dims.data()); }
// Saturated where the count does not fit mwSize.
mwSize mxGetNumberOfElements(const mxArray *a) {
  return a->elements > static_cast<std::size_t>(std::numeric_limits<mwSize>::max())
             ? std::numeric_limits<mwSize>::max()
             : static_cast<mwSize>(a->elements);
}

mxClassID mxGetClassID(const mxArray *a) { return a->classId; }

bool mxIsNumeric(const mxArray *a) { return a->classId >= mxDOUBLE_CLASS && a->classId <= mxUINT64_CLASS; }
bool mxIsLogical(const mxArray *a) { return a->classId == mxLOGICAL_CLASS; }
bool mxIsComplex(const mxArray *a) { return a->complex; }
bool mxIsSparse(const mxArray *a) { return a->sparse; }

double *mxGetPr(const mxArray *a) { return a->data.get(); }
double *mxGetDoubles(const mxArray *a) { return a->data.get(); }
void *mxGetData(const mxArray *a) { return a->data.get(); }
mxLogical *mxGetLogicals(const mxArray *a) { return reinterpret_cast<mxLogical *>(a->data.get()); }

mxArray *mxCreateCellMatrix(mwSize m, mwSize n) {
  mxArray *a = standin::newArray(ArrayParams{mxCELL_CLASS, {m, n}, false, false}, false);
  // Cells count as created, but the output fault is not applied to them.
  ++standin::host().created;
  return a;
}

mxArray *mxGetCell(const mxArray *a, mwSize index) {
  // Should mwSize be signed, a negative index becomes a huge one here and fails the bound test.
  const auto i = static_cast<std::size_t>(index);
  return a->classId == mxCELL_CLASS && i < a->cells.size() ? a->cells[i] : nullptr;
}

void mxSetCell(mxArray *a, mwSize index, mxArray *value) {
  const auto i = static_cast<std::size_t>(index);
  if (a->classId == mxCELL_CLASS && i < a->cells.size()) a->cells[i] = value;
}

int mxGetString(const mxArray *a, char *buf, mwSize length) {
  const auto n = static_cast<std::size_t>(length);
  if (n == 0) return 1;
  buf[0] = '\0';
  if (a->classId != mxCHAR_CLASS) return 1;
  // One place is kept for the terminator. Five characters with a length of 5 give four copied and
  // a result of 1; a length of 6 takes them all and gives 0.
  const std::size_t count = std::min(a->held, n - 1);
  const unsigned char *bytes = reinterpret_cast<const unsigned char *>(a->data.get());
  for (std::size_t i = 0; i < count; ++i) {
    std::uint16_t c = 0;
    std::memcpy(&c, bytes + 2 * i, 2);
    buf[i] = static_cast<char>(c);
  }
  buf[count] = '\0';
  return a->held < n ? 0 : 1;
}

// The message goes through "%s" so that a percent sign in it is not read as a format.
void mexErrMsgTxt(const char *message) { mexErrMsgIdAndTxt("", "%s", message); }

void mexErrMsgIdAndTxt(const char *identifier, const char *format, ...) {
  std::va_list args, again;
  va_start(args, format);
  // The first vsnprintf, which only measures, uses up args; the second pass needs its own copy.
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  std::string message(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
  if (length > 0) std::vsnprintf(&message[0], message.size() + 1, format, again);
  va_end(again);
  va_end(args);
  // Both lists grow together, so the same index finds a message and its identifier. A formatting
  // failure is recorded as an empty message.
  standin::host().reports.push_back(message);
  standin::host().identifiers.emplace_back(identifier);
}

}  // extern "C"
