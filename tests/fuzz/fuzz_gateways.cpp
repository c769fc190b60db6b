// The gateways through the stand-in host with arbitrary argument counts, output counts,
// classes, dimensions and values. A model of the argument rules, written apart from the
// gateways, says what each call must do: a refusal with its one sentence and no output,
// or exactly the transform of the converted input, in the input's shape.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "block_transform.h"
#include "standin_host.h"

extern "C" void DCT_mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);
extern "C" void IDCT_mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);

using namespace blockdct;

namespace {

constexpr std::size_t kMaxBytes = std::size_t{1} << 20;

void check(bool ok) {
  if (!ok) std::abort();
}

struct Arg {
  standin::ArrayParams params;
  mxArray *array = nullptr;
  std::size_t elements = 0;  // as the host counts them, saturated
  bool held = false;         // all values are held
};

mwSize pickDim(FuzzedDataProvider &in) {
  static const mwSize kDims[] = {0, 1, 2, 3, 7, 8, 8, 8, 9, 16, 63, 64, 65,
                                 mwSize{1} << 31, mwSize{1} << (std::numeric_limits<mwSize>::digits - 12),
                                 mwSize{1} << (std::numeric_limits<mwSize>::digits - 2),
                                 std::numeric_limits<mwSize>::max()};
  return in.PickValueInArray(kDims);
}

Arg makeArg(FuzzedDataProvider &in) {
  Arg a;
  a.params.classId = static_cast<mxClassID>(in.ConsumeIntegralInRange<int>(mxUNKNOWN_CLASS, mxFUNCTION_CLASS));
  a.params.complex = in.ConsumeIntegralInRange<int>(0, 15) == 0;
  a.params.sparse = in.ConsumeIntegralInRange<int>(0, 15) == 0;
  a.params.dims.clear();
  const int ndims = in.ConsumeIntegralInRange<int>(0, 5);
  for (int i = 0; i < ndims; ++i) a.params.dims.push_back(pickDim(in));
  a.array = standin::makeArray(a.params);
  a.elements = mxGetNumberOfElements(a.array);
  // The host's count saturates where the product overflows: such an array is held in part.
  const std::size_t size = standin::elementSize(a.params.classId);
  a.held = size != 0 && a.elements <= kMaxBytes / size;
  const std::size_t held = size == 0 ? 0 : a.held ? a.elements : 64;
  unsigned char *bytes = standin::bytes(a.array);
  for (std::size_t i = 0; i < held * size && in.remaining_bytes() > 0; ++i) bytes[i] = in.ConsumeIntegral<unsigned char>();
  // A logical holds only 0 or 1.
  if (a.params.classId == mxLOGICAL_CLASS)
    for (std::size_t i = 0; i < held; ++i) bytes[i] &= 1;
  return a;
}

// The value at index i of an array as double(A) gives it.
double valueAt(const Arg &a, std::size_t i) {
  const unsigned char *p = standin::bytes(a.array) + i * standin::elementSize(a.params.classId);
  auto as = [p](auto x) {
    std::memcpy(&x, p, sizeof x);
    return static_cast<double>(x);
  };
  switch (a.params.classId) {
    case mxDOUBLE_CLASS: return as(double{});
    case mxSINGLE_CLASS: return as(float{});
    case mxINT8_CLASS: return as(std::int8_t{});
    case mxUINT8_CLASS: return as(std::uint8_t{});
    case mxINT16_CLASS: return as(std::int16_t{});
    case mxUINT16_CLASS: return as(std::uint16_t{});
    case mxINT32_CLASS: return as(std::int32_t{});
    case mxUINT32_CLASS: return as(std::uint32_t{});
    case mxINT64_CLASS: return as(std::int64_t{});
    case mxUINT64_CLASS: return as(std::uint64_t{});
    case mxLOGICAL_CLASS: return as(std::uint8_t{});
    default: std::abort();
  }
}

bool realNumeric(const Arg &a) {
  const bool numeric = a.params.classId >= mxDOUBLE_CLASS && a.params.classId <= mxUINT64_CLASS;
  return (numeric || a.params.classId == mxLOGICAL_CLASS) && !a.params.complex && !a.params.sparse;
}

// The sentence that must refuse the call, or an empty string.
std::string expectedRefusal(bool dct, int nlhs, const std::vector<Arg> &args, std::size_t *blocks) {
  if (args.size() != (dct ? 1u : 2u)) return dct ? "Only one input argument allowed." : "Two input arguments allowed.";
  if (nlhs != 1) return "Only one output argument allowed.";
  std::vector<mwSize> dims = args[0].params.dims;
  while (dims.size() < 2) dims.push_back(1);
  if (dims[0] != 8 || dims[1] != 8)
    return dct ? "Input argument must be an 8 by 8 array." : "Input argument must be 8 by 8 array.";
  const std::string kind = "Input argument must be a real, full numeric array.";
  if (!realNumeric(args[0])) return kind;
  if (!dct) {
    if (!realNumeric(args[1])) return "Quantisation table must be a real, full numeric array.";
    if (args[1].elements < 64) return "Quantisation table must have at least 64 values.";
  }
  std::size_t count = 1;
  for (std::size_t i = 2; i < dims.size(); ++i) {
    if (dims[i] != 0 && count > std::numeric_limits<std::size_t>::max() / 512 / dims[i])
      return "Input argument is too large.";
    count *= dims[i];
  }
  *blocks = count;
  if (count * 512 > kMaxBytes) return "Out of memory.";
  return "";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  standin::reset();
  standin::setMaxBytes(kMaxBytes);
  const bool dct = in.ConsumeBool();
  const int nlhs = in.ConsumeIntegralInRange<int>(0, 3);
  const int nrhs = in.ConsumeIntegralInRange<int>(0, 3);
  std::vector<Arg> args;
  for (int i = 0; i < nrhs; ++i) args.push_back(makeArg(in));

  std::size_t blocks = 0;
  const std::string refusal = expectedRefusal(dct, nlhs, args, &blocks);

  std::vector<const mxArray *> prhs;
  for (const Arg &a : args) prhs.push_back(a.array);
  mxArray *plhs[4] = {};
  (dct ? DCT_mexFunction : IDCT_mexFunction)(nlhs, plhs, nrhs, prhs.data());
  for (int i = 1; i < 4; ++i) check(plhs[i] == nullptr);

  if (!refusal.empty()) {
    check(standin::reports() == std::vector<std::string>{refusal});
    check(plhs[0] == nullptr);
    check(standin::createdCount() == 0);
    return 0;
  }
  check(standin::reports().empty());
  check(standin::createdCount() == 1);
  const mxArray *out = plhs[0];
  check(out != nullptr && mxGetClassID(out) == mxDOUBLE_CLASS && !mxIsComplex(out));
  std::vector<mwSize> dims = args[0].params.dims;
  while (dims.size() < 2) dims.push_back(1);
  check(std::vector<mwSize>(mxGetDimensions(out), mxGetDimensions(out) + mxGetNumberOfDimensions(out)) == dims);

  Block table, block, expected;
  if (!dct)
    for (std::size_t k = 0; k < 64; ++k) table[k] = valueAt(args[1], k);
  for (std::size_t b = 0; b < blocks; ++b) {
    for (std::size_t k = 0; k < 64; ++k) block[k] = valueAt(args[0], 64 * b + k);
    dct ? fdctBlock(expected, block) : idctBlock(expected, block, table);
    check(std::memcmp(expected, mxGetPr(out) + 64 * b, sizeof(Block)) == 0);
  }
  return 0;
}
