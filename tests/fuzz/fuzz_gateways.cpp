// Every gateway through the stand-in host with arbitrary argument counts, output counts,
// classes, dimensions and values. Each plug-in's contract (plugins/contracts.def) gives its
// counts, and a model of its argument rules, written apart from the gateways, says what
// each call must do: a refusal with its one sentence and its identifier and no output, or
// exactly the library's result on the converted inputs, in the expected shape. A plug-in
// with no model here is held to its counts, and to one refusal of the plug-ins' sentences
// or one result. A difference is printed, with the call, before the target aborts.
// Built against both stand-ins, the 64-bit and the 32-bit int mwSize.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "block_transform.h"
#include "codec.h"
#include "contracts.h"
#include "gateway_names.h"
#include "standin_host.h"

#define DECLARE_GATEWAY(name) \
  extern "C" void name##_mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);
BLOCKDCT_FOR_EACH_GATEWAY(DECLARE_GATEWAY)
#undef DECLARE_GATEWAY

using namespace blockdct;

namespace {

using Gateway = void (*)(int, mxArray *[], int, const mxArray *[]);
struct Plugin {
  const char *name;
  Gateway entry;
};
#define PLUGIN_ENTRY(name) {#name, name##_mexFunction},
const Plugin kPlugins[] = {BLOCKDCT_FOR_EACH_GATEWAY(PLUGIN_ENTRY)};
#undef PLUGIN_ENTRY

constexpr std::size_t kMaxBytes = std::size_t{1} << 20;
constexpr std::size_t kLimit = SIZE_MAX / (64 * sizeof(double));

// Every refusal's sentence by its name (kOneOutput, kTableShape, ...), and the stand-in
// host's own report, which has no identifier.
#define BLOCKDCT_REFUSAL(name, mnemonic, sentence) using contracts::k##name;
#include "plugin_refusals.def"
#undef BLOCKDCT_REFUSAL
constexpr char kOutOfMemory[] = "Out of memory.";

// The call under test, as a failure reports it.
std::string callUnderTest;

// Aborts, for the fuzzer to keep the input, after printing what differed and the call;
// `differed` is called only then.
template <class Describe>
void check(bool ok, Describe differed) {
  if (ok) return;
  std::fprintf(stderr, "fuzz_gateways: %s\n  in %s\n", std::string(differed()).c_str(), callUnderTest.c_str());
  std::abort();
}

std::string listOf(const std::vector<std::string> &texts) {
  std::string list = "{";
  for (const std::string &t : texts) list += (list.size() > 1 ? ", \"" : "\"") + t + "\"";
  return list + "}";
}

template <class T>
std::string dimsText(const std::vector<T> &dims) {
  std::string text;
  for (const T d : dims) text += (text.empty() ? "" : "x") + std::to_string(d);
  return text.empty() ? "(none)" : text;
}

struct Arg {
  standin::ArrayParams params;
  mxArray *array = nullptr;
  std::size_t elements = 0;  // as the host counts them, saturated
  bool held = false;         // all values are held
  std::vector<mwSize> dims;  // as the host reports them: at least two
};

constexpr mwSize kHugeDims[] = {
    static_cast<mwSize>(std::min<std::uintmax_t>(std::uintmax_t{1} << 31, std::numeric_limits<mwSize>::max())),
    mwSize{1} << (std::numeric_limits<mwSize>::digits - 12), mwSize{1} << (std::numeric_limits<mwSize>::digits - 2),
    std::numeric_limits<mwSize>::max()};

mwSize pickDim(FuzzedDataProvider &in) {
  static const mwSize kDims[] = {0, 1, 2, 3, 7, 8, 8, 8, 9, 16, 17, 63, 64, 65};
  return in.ConsumeIntegralInRange<int>(0, 9) == 0 ? in.PickValueInArray(kHugeDims) : in.PickValueInArray(kDims);
}

// Stores v, as the class holds it, at index i.
void store(Arg &a, std::size_t i, double v) {
  unsigned char *p = standin::bytes(a.array) + i * standin::elementSize(a.params.classId);
  auto put = [p](auto x) { std::memcpy(p, &x, sizeof x); };
  // Only values that every class holds are stored: the caller picks them.
  switch (a.params.classId) {
    case mxDOUBLE_CLASS: put(v); break;
    case mxSINGLE_CLASS: put(static_cast<float>(v)); break;
    case mxINT8_CLASS: put(static_cast<std::int8_t>(v)); break;
    case mxUINT8_CLASS: put(static_cast<std::uint8_t>(v)); break;
    case mxINT16_CLASS: put(static_cast<std::int16_t>(v)); break;
    case mxUINT16_CLASS: put(static_cast<std::uint16_t>(v)); break;
    case mxINT32_CLASS: put(static_cast<std::int32_t>(v)); break;
    case mxUINT32_CLASS: put(static_cast<std::uint32_t>(v)); break;
    case mxINT64_CLASS: put(static_cast<std::int64_t>(v)); break;
    case mxUINT64_CLASS: put(static_cast<std::uint64_t>(v)); break;
    case mxLOGICAL_CLASS: put(static_cast<mxLogical>(v != 0)); break;
    default: break;
  }
}

// What a plug-in's argument at its position usually is, which the fuzzer may follow or
// not in each respect: class, dimensions and the kind of values.
enum class Values { Raw, Small, Table, Size };
struct Hint {
  mxClassID classId;
  std::vector<mwSize> dims;
  Values values;
};

// A value of a kind, of those that any numeric class holds (0..127).
double pickValue(FuzzedDataProvider &in, Values kind) {
  switch (kind) {
    case Values::Small: return in.ConsumeIntegralInRange<int>(0, 127);
    case Values::Table:
      return in.ConsumeIntegralInRange<int>(0, 10) == 0 ? 0.0 : in.ConsumeIntegralInRange<int>(1, 127);
    default: {
      static const double kSizes[] = {0, 1, 5, 8, 9, 16, 17, 31, 64, 127};
      return in.PickValueInArray(kSizes);
    }
  }
}

Arg makeArg(FuzzedDataProvider &in, const Hint &hint) {
  Arg a;
  const int how = in.ConsumeIntegral<std::uint8_t>();
  a.params.classId = how & 1
                         ? hint.classId
                         : static_cast<mxClassID>(in.ConsumeIntegralInRange<int>(mxUNKNOWN_CLASS, mxFUNCTION_CLASS));
  a.params.complex = in.ConsumeIntegralInRange<int>(0, 15) == 0;
  a.params.sparse = in.ConsumeIntegralInRange<int>(0, 15) == 0;
  if (how & 2) {
    a.params.dims = hint.dims;
  } else {
    const int ndims = in.ConsumeIntegralInRange<int>(0, 5);
    for (int i = 0; i < ndims; ++i) a.params.dims.push_back(pickDim(in));
  }
  a.array = standin::makeArray(a.params);
  a.dims = a.params.dims;
  while (a.dims.size() < 2) a.dims.push_back(1);
  a.elements = static_cast<std::size_t>(mxGetNumberOfElements(a.array));
  // The host's count saturates where the product overflows: such an array is held in part.
  const std::size_t size = standin::elementSize(a.params.classId);
  a.held = size != 0 && a.elements <= kMaxBytes / size;
  const std::size_t held = size == 0 ? 0 : a.held ? a.elements : 64;
  unsigned char *bytes = standin::bytes(a.array);
  if (how & 4 && hint.values != Values::Raw) {
    for (std::size_t i = 0; i < held; ++i) store(a, i, pickValue(in, hint.values));
    // Now and then a value that refuses the call, or a size that cannot be addressed.
    if (held != 0 && a.params.classId == mxDOUBLE_CLASS && (how & 8)) {
      static const double kOdd[] = {-1.0,
                                    0.5,
                                    65535.0,
                                    65536.0,
                                    9007199254740991.0,
                                    9007199254740992.0,
                                    2147483648.0,
                                    4294967304.0,
                                    1e300,
                                    std::numeric_limits<double>::quiet_NaN(),
                                    std::numeric_limits<double>::infinity(),
                                    1152921504606846976.0};
      store(a, in.ConsumeIntegralInRange<std::size_t>(0, held - 1), in.PickValueInArray(kOdd));
    }
  } else {
    for (std::size_t i = 0; i < held * size && in.remaining_bytes() > 0; ++i)
      bytes[i] = in.ConsumeIntegral<unsigned char>();
  }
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
    case mxLOGICAL_CLASS: return as(mxLogical{});
    default: check(false, [] { return "a value read from an array of no numeric class"; }); return 0;
  }
}

bool realNumeric(const Arg &a) {
  const bool numeric = a.params.classId >= mxDOUBLE_CLASS && a.params.classId <= mxUINT64_CLASS;
  return (numeric || a.params.classId == mxLOGICAL_CLASS) && !a.params.complex && !a.params.sparse;
}

std::size_t tiles(std::size_t n) { return (n + 7) / 8; }

// What a call must give: a refusal, or an output of this class and these dimensions whose
// values `expected` computes.
struct Expectation {
  std::string refusal;
  mxClassID classId = mxDOUBLE_CLASS;
  std::vector<mwSize> dims;
  std::vector<unsigned char> (*expected)(const std::vector<Arg> &, const Expectation &) = nullptr;
  std::size_t h = 0, w = 0, c = 0, blocks = 0;
  std::vector<double> tables;  // the codec's, one after another
  std::size_t tableCount = 0;
  bool unheld = false;      // the call reads an input that the stand-in holds only in part
  bool unmodelled = false;  // a plug-in with no model here beyond its contract's counts
  bool optional = false;    // a call with an optional last input: any outputs, or one refusal
};

Expectation refused(const std::string &sentence) {
  Expectation e;
  e.refusal = sentence;
  return e;
}

// An output of `values` values of `size` bytes, as the host creates or refuses it.
bool creatable(std::size_t values, std::size_t size) { return values <= kMaxBytes / size; }

// The codec's tables: real numeric, 8 by 8 or 8 by 8 by C, whole numbers 1..65535, all
// of them read.
const char *readTables(const Arg &a, Expectation *e) {
  if (!realNumeric(a)) return kNotRealNumeric;
  if ((a.dims.size() != 2 && a.dims.size() != 3) || a.dims[0] != 8 || a.dims[1] != 8) return kTableShape;
  if (!a.held) {
    e->unheld = true;
    return nullptr;
  }
  e->tableCount = a.dims.size() == 3 ? static_cast<std::size_t>(a.dims[2]) : 1;
  e->tables.resize(64 * e->tableCount);
  for (std::size_t k = 0; k < e->tables.size(); ++k) {
    e->tables[k] = valueAt(a, k);
    if (!(e->tables[k] >= 1 && e->tables[k] <= 65535 && e->tables[k] == std::floor(e->tables[k]))) return kTableValues;
  }
  return nullptr;
}

bool tableCountFits(const Expectation &e, std::size_t channels) {
  return e.tableCount == 1 || e.tableCount == channels;
}

// The stack of an h x w x c image: 8 x 8 x blocks, and x c unless c is 1, its values
// addressable as doubles and each dimension held by mwSize.
const char *stackOf(std::size_t h, std::size_t w, std::size_t c, std::size_t *blocks) {
  if (tiles(w) != 0 && tiles(h) > kLimit / tiles(w)) return kTooLarge;
  *blocks = tiles(h) * tiles(w);
  if (c != 0 && *blocks > kLimit / c) return kTooLarge;
  const std::size_t most = static_cast<std::size_t>(std::numeric_limits<mwSize>::max());
  if (*blocks > most || c > most) return kTooLarge;
  return nullptr;
}

std::vector<mwSize> stackDims(std::size_t blocks, std::size_t c) {
  std::vector<mwSize> dims = {8, 8, static_cast<mwSize>(blocks)};
  if (c != 1) dims.push_back(static_cast<mwSize>(c));
  return dims;
}

template <class T>
std::vector<unsigned char> bytesOf(const std::vector<T> &v) {
  std::vector<unsigned char> b(v.size() * sizeof(T));
  if (!b.empty()) std::memcpy(b.data(), v.data(), b.size());
  return b;
}

std::vector<unsigned char> transformed(const std::vector<Arg> &args, const Expectation &e) {
  std::vector<double> out(64 * e.blocks);
  Block table, block;
  // IDCT's table pages: block b of channel b / (blocks / pages) takes that channel's page.
  const std::size_t perPage = e.tableCount == 0 ? 0 : e.blocks / e.tableCount;
  for (std::size_t b = 0; b < e.blocks; ++b) {
    if (args.size() == 2 && b % perPage == 0)
      for (std::size_t k = 0; k < 64; ++k) table[k] = valueAt(args[1], 64 * (b / perPage) + k);
    for (std::size_t k = 0; k < 64; ++k) block[k] = valueAt(args[0], 64 * b + k);
    args.size() == 1 ? fdctBlock(&out[64 * b], block) : idctBlock(&out[64 * b], block, table);
  }
  return bytesOf(out);
}

Expectation transformModel(bool dct, const std::vector<Arg> &args) {
  const std::vector<mwSize> &dims = args[0].dims;
  if (dims[0] != 8 || dims[1] != 8) return refused(dct ? kDctShape : kIdctShape);
  if (!realNumeric(args[0])) return refused(kNotRealNumeric);
  std::size_t pages = 1;
  if (!dct) {
    const Arg &q = args[1];
    if (!realNumeric(q)) return refused(kTableNotRealNumeric);
    if (q.elements < 64) return refused(kShortTable);
    // A table of 8 by 8 pages, more than one: one for each channel of an 8x8xNxK stack.
    // One 8 by 8 block takes the first 64 values of any table.
    if (dims.size() != 2 && q.dims.size() == 3 && q.dims[0] == 8 && q.dims[1] == 8 && q.dims[2] > 1) {
      if (dims.size() != 4 || dims[3] != q.dims[2]) return refused(kStackTableCount);
      pages = static_cast<std::size_t>(q.dims[2]);
    }
  }
  std::size_t count = 1;
  for (std::size_t i = 2; i < dims.size(); ++i) {
    if (dims[i] != 0 && count > kLimit / static_cast<std::size_t>(dims[i])) return refused(kTooLarge);
    count *= static_cast<std::size_t>(dims[i]);
  }
  if (!creatable(64 * count, sizeof(double))) return refused(kOutOfMemory);
  Expectation e;
  e.blocks = count;
  e.tableCount = pages;
  e.dims = dims;
  e.expected = transformed;
  return e;
}

std::vector<unsigned char> encoded(const std::vector<Arg> &args, const Expectation &e) {
  std::vector<std::uint8_t> image(e.h * e.w * e.c);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(valueAt(args[0], i));
  std::vector<std::int16_t> coef(64 * e.blocks * e.c);
  encodeImage(coef.data(), columnMajorStack(e.h, e.w), image.data(), columnMajorImage(e.h, e.w, e.c), e.tables.data(),
              e.tableCount);
  return bytesOf(coef);
}

Expectation encodeModel(const std::vector<Arg> &args) {
  const Arg &image = args[0];
  if (image.params.classId != mxUINT8_CLASS) return refused(kNotUint8);
  if (image.params.complex || image.params.sparse || image.dims.size() > 3) return refused(kBadImage);
  Expectation e;
  if (const char *r = readTables(args[1], &e)) return refused(r);
  if (e.unheld) return e;
  e.h = static_cast<std::size_t>(image.dims[0]);
  e.w = static_cast<std::size_t>(image.dims[1]);
  e.c = image.dims.size() == 3 ? static_cast<std::size_t>(image.dims[2]) : 1;
  if (!tableCountFits(e, e.c)) return refused(kTableCount);
  if (const char *r = stackOf(e.h, e.w, e.c, &e.blocks)) return refused(r);
  if (!creatable(64 * e.blocks * e.c, sizeof(std::int16_t))) return refused(kOutOfMemory);
  e.classId = mxINT16_CLASS;
  e.dims = stackDims(e.blocks, e.c);
  e.expected = encoded;
  return e;
}

std::vector<unsigned char> decoded(const std::vector<Arg> &args, const Expectation &e) {
  std::vector<std::uint8_t> image(e.h * e.w * e.c);
  const ImageLayout layout = columnMajorImage(e.h, e.w, e.c);
  const StackLayout stack = columnMajorStack(e.h, e.w);
  const std::size_t values = 64 * e.blocks * e.c;
  if (args[0].params.classId == mxINT16_CLASS) {
    std::vector<std::int16_t> coef(values);
    for (std::size_t i = 0; i < values; ++i) coef[i] = static_cast<std::int16_t>(valueAt(args[0], i));
    decodeImage(image.data(), layout, coef.data(), stack, e.tables.data(), e.tableCount);
  } else {
    std::vector<double> coef(values);
    for (std::size_t i = 0; i < values; ++i) coef[i] = valueAt(args[0], i);
    decodeImage(image.data(), layout, coef.data(), stack, e.tables.data(), e.tableCount);
  }
  return bytesOf(image);
}

Expectation decodeModel(const std::vector<Arg> &args) {
  if (args[0].params.classId == mxCELL_CLASS) return refused(kCellNeedsSubsampling);
  if (!realNumeric(args[0])) return refused(kNotRealNumeric);
  Expectation e;
  if (const char *r = readTables(args[1], &e)) return refused(r);
  if (e.unheld) return e;
  // sz: two or three whole numbers, not logical; a value that is no size at all is
  // reported before one that is too large, wherever it stands.
  const Arg &sz = args[2];
  if (!realNumeric(sz) || sz.params.classId == mxLOGICAL_CLASS || (sz.elements != 2 && sz.elements != 3))
    return refused(kBadSize);
  std::size_t size[3] = {0, 0, 1};
  bool tooLarge = false;
  for (std::size_t i = 0; i < sz.elements; ++i) {
    const double v = valueAt(sz, i);
    if (!(std::isfinite(v) && v >= 0 && v == std::floor(v))) return refused(kBadSize);
    if (v >= 9007199254740992.0 || v > static_cast<double>(SIZE_MAX))
      tooLarge = true;
    else
      size[i] = static_cast<std::size_t>(v);
  }
  if (tooLarge) return refused(kTooLarge);
  e.h = size[0];
  e.w = size[1];
  // The stack's block count, then its channels against sz's, then the whole stack.
  if (const char *r = stackOf(e.h, e.w, 1, &e.blocks)) return refused(r);
  const std::vector<mwSize> &dims = args[0].dims;
  if (dims.size() > 4 || dims[0] != 8 || dims[1] != 8) return refused(kBadStack);
  const std::size_t blocks = dims.size() > 2 ? static_cast<std::size_t>(dims[2]) : 1;
  const std::size_t channels = dims.size() > 3 ? static_cast<std::size_t>(dims[3]) : 1;
  if (blocks != e.blocks || (sz.elements == 3 && channels != size[2])) return refused(kBadStack);
  e.c = channels;
  if (!tableCountFits(e, e.c)) return refused(kTableCount);
  if (const char *r = stackOf(e.h, e.w, e.c, &e.blocks)) return refused(r);
  // The image's own dimensions must be held by mwSize too.
  const std::size_t most = static_cast<std::size_t>(std::numeric_limits<mwSize>::max());
  if (e.h > most || e.w > most) return refused(kTooLarge);
  // h * w * c cannot overflow: the stack, at least as many values, is addressable.
  if (!creatable(e.h * e.w * e.c, 1)) return refused(kOutOfMemory);
  e.classId = mxUINT8_CLASS;
  e.dims = {static_cast<mwSize>(e.h), static_cast<mwSize>(e.w)};
  if (e.c != 1) e.dims.push_back(static_cast<mwSize>(e.c));
  e.expected = decoded;
  return e;
}

// The counts of every plug-in's contract (plugins/contracts.def) first, then its own rules.
Expectation model(const std::string &name, int nlhs, const std::vector<Arg> &args) {
  const contracts::Plugin *p = contracts::pluginNamed(name);
  check(p != nullptr, [&] { return name + " has no contract in plugins/contracts.def"; });
  // An optional last input of text (the codec's subsampling) is modelled only by its contract's cases.
  if (static_cast<int>(args.size()) == p->inputs + 1 && contracts::hasOptional(name) &&
      args.back().params.classId == mxCHAR_CLASS) {
    Expectation e;
    e.unmodelled = e.optional = true;
    return e;
  }
  if (static_cast<int>(args.size()) != p->inputs) return refused(contracts::sentenceOf(p->countRefusal));
  if (nlhs != p->outputs) return refused(kOneOutput);
  if (name == "DCT" || name == "IDCT") return transformModel(name == "DCT", args);
  if (name == "blockdct_encode") return encodeModel(args);
  if (name == "blockdct_decode") return decodeModel(args);
  // A plug-in with no model here: one refusal of the plug-ins' sentences, or one result.
  Expectation e;
  e.unmodelled = true;
  return e;
}

// A plug-in with no hints of its own here: its contract's valid call, with small values.
std::vector<Hint> contractHints(const std::string &name) {
  std::vector<Hint> usual;
  std::vector<contracts::Value> inputs;
  std::string error;
  const contracts::Plugin *p = contracts::pluginNamed(name);
  check(p && contracts::validCall(*p, &inputs, &error), [&] { return name + "'s valid call: " + error; });
  for (const contracts::Value &v : inputs) usual.push_back({v.params.classId, v.params.dims, Values::Small});
  if (usual.empty()) usual.push_back({mxDOUBLE_CLASS, {8, 8}, Values::Small});
  return usual;
}

std::vector<Hint> hints(const std::string &name, FuzzedDataProvider &in) {
  const Hint table{mxDOUBLE_CLASS, {8, 8}, Values::Table};
  const mwSize blocks = in.ConsumeIntegralInRange<mwSize>(0, 6);
  // The codec's tables: one, or one for each of c channels, or of another count.
  const mwSize tables = in.ConsumeIntegralInRange<mwSize>(0, 4);
  if (name == "DCT") return {{mxDOUBLE_CLASS, {8, 8, blocks}, Values::Raw}};
  // IDCT's stack has channels now and then, with a table page for each.
  if (name == "IDCT") {
    if (tables < 2) return {{mxDOUBLE_CLASS, {8, 8, blocks}, Values::Raw}, table};
    return {{mxDOUBLE_CLASS, {8, 8, blocks, tables}, Values::Raw}, {mxDOUBLE_CLASS, {8, 8, tables}, Values::Table}};
  }
  static const mwSize kSides[] = {0, 1, 5, 8, 9, 16, 17, 31};
  const mwSize h = in.PickValueInArray(kSides), w = in.PickValueInArray(kSides);
  const mwSize c = in.ConsumeIntegralInRange<mwSize>(0, 4);
  const Hint codecTables{mxDOUBLE_CLASS, tables == 1 ? std::vector<mwSize>{8, 8} : std::vector<mwSize>{8, 8, tables},
                         Values::Table};
  if (name == "blockdct_encode") return {{mxUINT8_CLASS, {h, w, c}, Values::Small}, codecTables};
  if (name != "blockdct_decode") return contractHints(name);
  const mwSize n = static_cast<mwSize>(tiles(static_cast<std::size_t>(h)) * tiles(static_cast<std::size_t>(w)));
  const mxClassID coef = in.ConsumeBool() ? mxINT16_CLASS : mxDOUBLE_CLASS;
  return {{coef, {8, 8, n, c}, Values::Raw},
          codecTables,
          {mxDOUBLE_CLASS, {1, in.ConsumeBool() ? mwSize{2} : mwSize{3}}, Values::Size}};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  standin::reset();
  standin::setMaxBytes(kMaxBytes);
  const Plugin &plugin = kPlugins[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kPlugins) - 1)];
  const int nlhs = in.ConsumeIntegralInRange<int>(0, 3);
  const std::vector<Hint> usual = hints(plugin.name, in);
  const int nrhs = in.ConsumeIntegralInRange<int>(0, static_cast<int>(usual.size()) + 1);
  std::vector<Arg> args;
  for (int i = 0; i < nrhs; ++i)
    args.push_back(makeArg(in, usual[std::min<std::size_t>(static_cast<std::size_t>(i), usual.size() - 1)]));

  const Expectation e = model(plugin.name, nlhs, args);
  // An accepted call reads all of its inputs, and the codec's read all of their tables,
  // which the stand-in must then hold.
  if (e.unheld) return 0;
  if (e.refusal.empty())
    for (const Arg &a : args)
      if (!a.held) return 0;

  callUnderTest = std::string(plugin.name) + " for " + std::to_string(nlhs) + " outputs, inputs";
  for (const Arg &a : args)
    callUnderTest += " [class " + std::to_string(a.params.classId) + " " + dimsText(a.dims) +
                     (a.params.complex ? " complex" : "") + (a.params.sparse ? " sparse" : "") + "]";
  if (args.empty()) callUnderTest += " none";
  std::vector<const mxArray *> prhs;
  for (const Arg &a : args) prhs.push_back(a.array);
  mxArray *plhs[4] = {};
  plugin.entry(nlhs, plhs, nrhs, prhs.data());
  for (int i = e.optional ? 2 : 1; i < 4; ++i)
    check(plhs[i] == nullptr, [i] { return "output slot " + std::to_string(i) + " was filled"; });

  const std::vector<std::string> &reports = standin::reports();
  const auto gotReports = [&] { return listOf(reports) + " with identifiers " + listOf(standin::identifiers()); };
  if (e.unmodelled) {
    const std::string sentence = reports.empty() ? "" : reports[0];
    check(reports.empty() ||
              (reports.size() == 1 &&
               standin::identifiers() == std::vector<std::string>{contracts::identifierOf(plugin.name, sentence)} &&
               !contracts::identifierOf(plugin.name, sentence).empty()),
          [&] { return "expected one refusal of plugin_refusals.def's or a result, got " + gotReports(); });
    check(e.optional || (reports.empty() ? standin::createdCount() == 1 && plhs[0] != nullptr
                                         : standin::createdCount() == 0 && plhs[0] == nullptr),
          [] { return "the call created " + std::to_string(standin::createdCount()) + " arrays"; });
    return 0;
  }
  if (!e.refusal.empty()) {
    const std::string id = contracts::identifierOf(plugin.name, e.refusal);
    check(reports == std::vector<std::string>{e.refusal} && standin::identifiers() == std::vector<std::string>{id},
          [&] { return "expected the refusal \"" + e.refusal + "\" (\"" + id + "\"), got " + gotReports(); });
    check(plhs[0] == nullptr, [] { return "a refused call left an output"; });
    check(standin::createdCount() == 0,
          [] { return "a refused call created " + std::to_string(standin::createdCount()) + " arrays"; });
    return 0;
  }
  check(reports.empty(), [&] { return "expected a result, got the refusal " + gotReports(); });
  check(standin::createdCount() == 1,
        [] { return "the call created " + std::to_string(standin::createdCount()) + " arrays, not 1"; });
  const mxArray *out = plhs[0];
  check(out != nullptr, [] { return "no output"; });
  check(mxGetClassID(out) == e.classId && !mxIsComplex(out), [&] {
    return "expected a real output of class " + std::to_string(e.classId) + ", got class " +
           std::to_string(mxGetClassID(out)) + (mxIsComplex(out) ? " complex" : "");
  });
  const std::vector<mwSize> gotDims(mxGetDimensions(out), mxGetDimensions(out) + mxGetNumberOfDimensions(out));
  check(gotDims == e.dims, [&] { return "expected an output of " + dimsText(e.dims) + ", got " + dimsText(gotDims); });
  const std::vector<unsigned char> expected = e.expected(args, e);
  const std::size_t gotBytes = static_cast<std::size_t>(mxGetNumberOfElements(out)) * standin::elementSize(e.classId);
  check(gotBytes == expected.size(), [&] {
    return "expected " + std::to_string(expected.size()) + " bytes of output, got " + std::to_string(gotBytes);
  });
  const auto *got = static_cast<const unsigned char *>(mxGetData(out));
  const std::size_t differs =
      static_cast<std::size_t>(std::mismatch(expected.begin(), expected.end(), got).first - expected.begin());
  check(differs == expected.size(), [&] {
    const std::size_t size = standin::elementSize(e.classId);
    return "output element " + std::to_string(differs / size) + " differs: byte " + std::to_string(differs % size) +
           " is " + std::to_string(got[differs]) + ", expected " + std::to_string(expected[differs]);
  });
  return 0;
}
