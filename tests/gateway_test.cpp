// The gateways through the stand-in host: every plug-in's argument and output counts; every
// plug-in's refusals, their identifiers and their order; what a call creates, and the
// argument classes (at both ends of their ranges) and table shapes that are taken by value;
// IDCT's table pages; the codec gateways' results and the size arithmetic of both mwSize
// widths.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "block_test_util.h"
#include "reference_transforms.h"
#include "standin_host.h"

#include "codec.h"
#include "gateway_names.h"

#define DECLARE_GATEWAY(name) \
  extern "C" void name##_mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);
BLOCKDCT_FOR_EACH_GATEWAY(DECLARE_GATEWAY)
#undef DECLARE_GATEWAY

namespace blockdct::testing {
namespace {

using standin::ArrayParams;

using Gateway = void (*)(int, mxArray *[], int, const mxArray *[]);
struct Entry {
  const char *name;
  Gateway gateway;
};
// Every plug-in of the build (build_facts.mk's GATEWAYS).
#define GATEWAY_ENTRY(name) {#name, name##_mexFunction},
const Entry kGateways[] = {BLOCKDCT_FOR_EACH_GATEWAY(GATEWAY_ENTRY)};
#undef GATEWAY_ENTRY

Gateway gatewayNamed(const std::string &name) {
  for (const Entry &e : kGateways)
    if (name == e.name) return e.gateway;
  return nullptr;
}

enum class Plugin { Dct, Idct };

const char *name(Plugin p) { return p == Plugin::Dct ? "DCT" : "IDCT"; }

constexpr char kDctInputs[] = "Only one input argument allowed.";
constexpr char kIdctInputs[] = "Two input arguments allowed.";
constexpr char kOutputs[] = "Only one output argument allowed.";
constexpr char kDctSize[] = "Input argument must be an 8 by 8 array.";
constexpr char kIdctSize[] = "Input argument must be 8 by 8 array.";
constexpr char kNotRealNumeric[] = "Input argument must be a real, full numeric array.";
constexpr char kTableNotRealNumeric[] = "Quantisation table must be a real, full numeric array.";
constexpr char kShortTable[] = "Quantisation table must have at least 64 values.";
constexpr char kTooLarge[] = "Input argument is too large.";
constexpr char kBadOutput[] = "Output array could not be created.";
constexpr char kStackTableCount[] =
    "Quantisation tables must be one 8 by 8 table, or 8 by 8 by C: one for each of the stack's C channels.";
constexpr char kOutOfMemory[] = "Out of memory.";  // the stand-in host's own report
constexpr char kNotUint8[] =
    "Image must be of class uint8: convert it with im2uint8, or with uint8 if its values are 0..255.";
constexpr char kBadImage[] = "Image must be a real H by W or H by W by C array.";
constexpr char kTableShape[] = "Quantisation table must be an 8 by 8 array.";
constexpr char kTableValues[] = "Quantisation table entries must be whole numbers from 1 to 65535.";
constexpr char kTableCount[] =
    "Quantisation tables must be one 8 by 8 table, or 8 by 8 by C: one for each of the image's C channels.";
constexpr char kBadSize[] = "Image size must be [H W] or [H W C], in whole numbers.";
constexpr char kBadStack[] =
    "Coefficients must be 8 by 8 by N by C, N = ceil(H/8) * ceil(W/8), for an image of size [H W C].";

// The identifier that goes with each sentence: blockdct:<plug-in>:<mnemonic>, one mnemonic
// for each rule in every plug-in; the host's own report has none.
std::string identifierOf(const std::string &plugin, const std::string &sentence) {
  const std::pair<const char *, const char *> mnemonics[] = {
      {kDctInputs, "nargin"},
      {kIdctInputs, "nargin"},
      {"Three input arguments allowed.", "nargin"},
      {kOutputs, "nargout"},
      {kDctSize, "blockShape"},
      {kIdctSize, "blockShape"},
      {kNotRealNumeric, "notRealNumeric"},
      {kTableNotRealNumeric, "tableNotRealNumeric"},
      {kShortTable, "shortTable"},
      {kStackTableCount, "tableCount"},
      {kTooLarge, "tooLarge"},
      {kBadOutput, "badOutput"},
      {kNotUint8, "notUint8Image"},
      {kBadImage, "badImage"},
      {kTableShape, "tableShape"},
      {kTableValues, "tableValues"},
      {kTableCount, "tableCount"},
      {kBadSize, "badSize"},
      {kBadStack, "badStack"},
      {"Not enough memory to convert the coefficients to double.", "noMemory"},
  };
  for (const auto &[text, mnemonic] : mnemonics)
    if (sentence == text) return "blockdct:" + plugin + ":" + mnemonic;
  return "";
}

// The one report of a refused call: its sentence, and the identifier that goes with it.
void expectRefused(const std::string &plugin, const char *sentence, const std::string &what) {
  EXPECT_EQ(standin::reports(), std::vector<std::string>{sentence}) << what;
  EXPECT_EQ(standin::identifiers(), std::vector<std::string>{identifierOf(plugin, sentence)}) << what;
}
// The most blocks whose bytes can be addressed, as far as mwSize can count them: a stack of
// that many passes the size checks but cannot be created, and one of its square is too large.
constexpr mwSize kHuge = static_cast<mwSize>(
    std::min<std::uintmax_t>(std::numeric_limits<mwSize>::max(), SIZE_MAX / (64 * sizeof(double))));

const ArrayParams kDouble8x8{};

ArrayParams ofClass(mxClassID id, std::vector<mwSize> dims = {8, 8}) { return {id, std::move(dims)}; }
ArrayParams ofDims(std::vector<mwSize> dims) { return {mxDOUBLE_CLASS, std::move(dims)}; }
ArrayParams complexOf(ArrayParams params) {
  params.complex = true;
  return params;
}
ArrayParams sparseOf(ArrayParams params) {
  params.sparse = true;
  return params;
}

class GatewayTest : public ::testing::Test {
 protected:
  void TearDown() override { standin::reset(); }

  // Calls the plug-in; the output slots start empty.
  mxArray *call(const std::string &plugin, int nlhs, std::vector<const mxArray *> args) {
    std::vector<mxArray *> slots(4, nullptr);
    const Gateway gateway = gatewayNamed(plugin);
    EXPECT_NE(gateway, nullptr) << plugin;
    if (!gateway) return nullptr;
    gateway(nlhs, slots.data(), static_cast<int>(args.size()), args.data());
    for (std::size_t i = 1; i < slots.size(); ++i) EXPECT_EQ(slots[i], nullptr) << plugin << ", slot " << i;
    return slots[0];
  }
  mxArray *call(Plugin p, int nlhs, std::vector<const mxArray *> args) { return call(name(p), nlhs, std::move(args)); }

  static std::vector<const mxArray *> make(const std::vector<ArrayParams> &arrays) {
    std::vector<const mxArray *> args;
    for (const auto &s : arrays) args.push_back(standin::makeArray(s));
    return args;
  }
};

struct RefusalCase {
  const char *what;
  Plugin plugin;
  int nlhs;
  std::vector<ArrayParams> args;
  const char *message;
};

TEST_F(GatewayTest, RefusalsReportOneSentenceAndCreateNothing) {
  const ArrayParams complex8x8{mxDOUBLE_CLASS, {8, 8}, true, false};
  const ArrayParams sparse8x8{mxDOUBLE_CLASS, {8, 8}, false, true};
  const RefusalCase cases[] = {
      {"no input", Plugin::Dct, 1, {}, kDctInputs},
      {"two inputs", Plugin::Dct, 1, {kDouble8x8, kDouble8x8}, kDctInputs},
      {"two inputs, no output", Plugin::Dct, 0, {kDouble8x8, kDouble8x8}, kDctInputs},
      {"no input, two outputs", Plugin::Dct, 2, {}, kDctInputs},
      {"no output", Plugin::Dct, 0, {kDouble8x8}, kOutputs},
      {"two outputs", Plugin::Dct, 2, {kDouble8x8}, kOutputs},
      {"8x7", Plugin::Dct, 1, {ofDims({8, 7})}, kDctSize},
      {"7x8", Plugin::Dct, 1, {ofDims({7, 8})}, kDctSize},
      {"1x64", Plugin::Dct, 1, {ofDims({1, 64})}, kDctSize},
      {"64x1", Plugin::Dct, 1, {ofDims({64, 1})}, kDctSize},
      {"8x2x4", Plugin::Dct, 1, {ofDims({8, 2, 4})}, kDctSize},
      {"8x4x2", Plugin::Dct, 1, {ofDims({8, 4, 2})}, kDctSize},
      {"9x8", Plugin::Dct, 1, {ofDims({9, 8})}, kDctSize},
      {"16x8", Plugin::Dct, 1, {ofDims({16, 8})}, kDctSize},
      {"8x9", Plugin::Dct, 1, {ofDims({8, 9})}, kDctSize},
      {"8x16", Plugin::Dct, 1, {ofDims({8, 16})}, kDctSize},
      {"64x64", Plugin::Dct, 1, {ofDims({64, 64})}, kDctSize},
      {"0x8", Plugin::Dct, 1, {ofDims({0, 8})}, kDctSize},
      {"8x0", Plugin::Dct, 1, {ofDims({8, 0})}, kDctSize},
      {"0x0", Plugin::Dct, 1, {ofDims({0, 0})}, kDctSize},
      {"8x0x8", Plugin::Dct, 1, {ofDims({8, 0, 8})}, kDctSize},
      {"8x8xhugexhuge", Plugin::Dct, 1, {ofDims({8, 8, kHuge, kHuge})}, kTooLarge},
      {"char 1x3: size before class", Plugin::Dct, 1, {ofClass(mxCHAR_CLASS, {1, 3})}, kDctSize},
      {"complex 8x7: size before class", Plugin::Dct, 1, {{mxDOUBLE_CLASS, {8, 7}, true}}, kDctSize},
      {"char 8x8", Plugin::Dct, 1, {ofClass(mxCHAR_CLASS)}, kNotRealNumeric},
      {"cell 8x8", Plugin::Dct, 1, {ofClass(mxCELL_CLASS)}, kNotRealNumeric},
      {"struct 8x8", Plugin::Dct, 1, {ofClass(mxSTRUCT_CLASS)}, kNotRealNumeric},
      {"function 8x8", Plugin::Dct, 1, {ofClass(mxFUNCTION_CLASS)}, kNotRealNumeric},
      {"object 8x8", Plugin::Dct, 1, {ofClass(mxUNKNOWN_CLASS)}, kNotRealNumeric},
      {"complex 8x8", Plugin::Dct, 1, {complex8x8}, kNotRealNumeric},
      {"sparse 8x8", Plugin::Dct, 1, {sparse8x8}, kNotRealNumeric},

      {"one input", Plugin::Idct, 1, {kDouble8x8}, kIdctInputs},
      {"three inputs", Plugin::Idct, 1, {kDouble8x8, kDouble8x8, kDouble8x8}, kIdctInputs},
      {"three inputs, no output", Plugin::Idct, 0, {kDouble8x8, kDouble8x8, kDouble8x8}, kIdctInputs},
      {"no output", Plugin::Idct, 0, {kDouble8x8, kDouble8x8}, kOutputs},
      {"two outputs", Plugin::Idct, 2, {kDouble8x8, kDouble8x8}, kOutputs},
      {"8x7", Plugin::Idct, 1, {ofDims({8, 7}), kDouble8x8}, kIdctSize},
      {"7x8", Plugin::Idct, 1, {ofDims({7, 8}), kDouble8x8}, kIdctSize},
      {"1x64", Plugin::Idct, 1, {ofDims({1, 64}), kDouble8x8}, kIdctSize},
      {"64x1", Plugin::Idct, 1, {ofDims({64, 1}), kDouble8x8}, kIdctSize},
      {"8x2x4", Plugin::Idct, 1, {ofDims({8, 2, 4}), kDouble8x8}, kIdctSize},
      {"9x8", Plugin::Idct, 1, {ofDims({9, 8}), kDouble8x8}, kIdctSize},
      {"16x8", Plugin::Idct, 1, {ofDims({16, 8}), kDouble8x8}, kIdctSize},
      {"8x9", Plugin::Idct, 1, {ofDims({8, 9}), kDouble8x8}, kIdctSize},
      {"8x16", Plugin::Idct, 1, {ofDims({8, 16}), kDouble8x8}, kIdctSize},
      {"64x64", Plugin::Idct, 1, {ofDims({64, 64}), kDouble8x8}, kIdctSize},
      {"0x8", Plugin::Idct, 1, {ofDims({0, 8}), kDouble8x8}, kIdctSize},
      {"8x0", Plugin::Idct, 1, {ofDims({8, 0}), kDouble8x8}, kIdctSize},
      {"0x0", Plugin::Idct, 1, {ofDims({0, 0}), kDouble8x8}, kIdctSize},
      {"8x8xhugexhuge", Plugin::Idct, 1, {ofDims({8, 8, kHuge, kHuge}), kDouble8x8}, kTooLarge},
      {"table before the stack's size", Plugin::Idct, 1, {ofDims({8, 8, kHuge, kHuge}), ofDims({1})}, kShortTable},
      {"stack too large to create", Plugin::Idct, 1, {ofDims({8, 8, kHuge}), kDouble8x8}, kOutOfMemory},
      {"size before the table", Plugin::Idct, 1, {ofDims({8, 7}), ofDims({1, 2})}, kIdctSize},
      {"complex coefficients", Plugin::Idct, 1, {complex8x8, kDouble8x8}, kNotRealNumeric},
      {"char coefficients", Plugin::Idct, 1, {ofClass(mxCHAR_CLASS), kDouble8x8}, kNotRealNumeric},
      {"sparse table", Plugin::Idct, 1, {kDouble8x8, sparse8x8}, kTableNotRealNumeric},
      {"cell table", Plugin::Idct, 1, {kDouble8x8, ofClass(mxCELL_CLASS)}, kTableNotRealNumeric},
      {"char table of 2", Plugin::Idct, 1, {kDouble8x8, ofClass(mxCHAR_CLASS, {1, 2})}, kTableNotRealNumeric},
      {"coefficients before the table", Plugin::Idct, 1, {complex8x8, ofClass(mxCELL_CLASS)}, kNotRealNumeric},
      {"complex table", Plugin::Idct, 1, {kDouble8x8, complex8x8}, kTableNotRealNumeric},
      {"table of 2", Plugin::Idct, 1, {kDouble8x8, ofDims({1, 2})}, kShortTable},
      {"table of 63", Plugin::Idct, 1, {kDouble8x8, ofDims({63, 1})}, kShortTable},
      {"empty table", Plugin::Idct, 1, {kDouble8x8, ofDims({0, 0})}, kShortTable},
      {"uint8 table of 8", Plugin::Idct, 1, {kDouble8x8, ofClass(mxUINT8_CLASS, {8, 1})}, kShortTable},
      // A table of 8 by 8 pages is one for each channel of an 8x8xNxK stack.
      {"8x8x3 table, 8x8x3 stack", Plugin::Idct, 1, {ofDims({8, 8, 3}), ofDims({8, 8, 3})}, kStackTableCount},
      {"8x8x3 table, 8x8x3x1 stack", Plugin::Idct, 1, {ofDims({8, 8, 3, 1}), ofDims({8, 8, 3})}, kStackTableCount},
      {"8x8x2 table, 8x8x4x3 stack", Plugin::Idct, 1, {ofDims({8, 8, 4, 3}), ofDims({8, 8, 2})}, kStackTableCount},
      {"8x8x3 table, 8x8x2x3x2 stack", Plugin::Idct, 1, {ofDims({8, 8, 2, 3, 2}), ofDims({8, 8, 3})}, kStackTableCount},
      {"uint8 8x8x2 table, 8x8x1x3 stack", Plugin::Idct, 1, {ofDims({8, 8, 1, 3}), ofClass(mxUINT8_CLASS, {8, 8, 2})},
       kStackTableCount},
      {"table pages before the stack's size", Plugin::Idct, 1, {ofDims({8, 8, kHuge, kHuge}), ofDims({8, 8, 2})},
       kStackTableCount},
      {"size before table pages", Plugin::Idct, 1, {ofDims({8, 7}), ofDims({8, 8, 3})}, kIdctSize},
      {"coefficients before table pages", Plugin::Idct, 1, {complex8x8, ofDims({8, 8, 3})}, kNotRealNumeric},
      {"table's class before its pages", Plugin::Idct, 1, {kDouble8x8, {mxDOUBLE_CLASS, {8, 8, 3}, true}},
       kTableNotRealNumeric},
  };
  for (const auto &c : cases) {
    const auto args = make(c.args);
    const mxArray *out = call(c.plugin, c.nlhs, args);
    const std::string what = std::string(name(c.plugin)) + ": " + c.what;
    EXPECT_EQ(out, nullptr) << what;
    EXPECT_EQ(standin::createdCount(), 0) << what;
    expectRefused(name(c.plugin), c.message, what);
    standin::reset();
  }
}

void fill(mxArray *a, const Values &v) { std::memcpy(standin::bytes(a), v.data(), sizeof(Values)); }

Values valuesOf(const mxArray *out) {
  Values v;
  std::memcpy(v.data(), mxGetPr(out), sizeof(Values));
  return v;
}

// The transforms of the reference model, which shares no code with the library.
Values modelFdct(const Values &in) {
  Values out;
  reference::fdct(out.data(), in.data());
  return out;
}

Values modelIdct(const Values &coef, const Values &table) {
  Values out;
  reference::idct(out.data(), coef.data(), table.data());
  return out;
}

void expectOneNew8x8Double(const mxArray *out, const char *what) {
  ASSERT_NE(out, nullptr) << what;
  EXPECT_EQ(standin::createdCount(), 1) << what;
  EXPECT_TRUE(standin::reports().empty()) << what;
  EXPECT_EQ(mxGetClassID(out), mxDOUBLE_CLASS) << what;
  EXPECT_FALSE(mxIsComplex(out)) << what;
  EXPECT_EQ(mxGetNumberOfDimensions(out), 2u) << what;
  EXPECT_EQ(mxGetM(out), 8u) << what;
  EXPECT_EQ(mxGetN(out), 8u) << what;
}

TEST_F(GatewayTest, CorrectCallsReturnTheTransform) {
  const Values samples = blockOf([](int k) { return (k * 37) % 256 - 128.25; });
  const Values coef = blockOf([](int k) { return (k * 13) % 31 - 15.0; });
  const Values table = blockOf([](int k) { return 1 + k % 9; });

  mxArray *a = standin::makeArray(kDouble8x8);
  fill(a, samples);
  const mxArray *dct = call(Plugin::Dct, 1, {a});
  expectOneNew8x8Double(dct, "DCT");
  EXPECT_EQ(valuesOf(dct), fdct(samples));
  standin::reset();

  mxArray *c = standin::makeArray(kDouble8x8), *q = standin::makeArray(kDouble8x8);
  fill(c, coef);
  fill(q, table);
  const mxArray *idctOut = call(Plugin::Idct, 1, {c, q});
  expectOneNew8x8Double(idctOut, "IDCT");
  EXPECT_EQ(valuesOf(idctOut), idct(coef, table));
}

// Values of the block stored in an array of the given class.
template <class T>
void fillAs(mxArray *a, const Values &v) {
  unsigned char *dst = standin::bytes(a);
  for (std::size_t i = 0; i < v.size(); ++i) {
    const T x = static_cast<T>(v[i]);
    std::memcpy(dst + i * sizeof(T), &x, sizeof(T));
  }
}

struct ClassCase {
  mxClassID id;
  void (*fillWith)(mxArray *, const Values &);
  Values values;  // representable in the class, so that double(A) gives them back
};

std::vector<ClassCase> classCases() {
  const Values small = blockOf([](int k) { return (k * 7) % 120 - 60.0; });
  const Values unsignedSmall = blockOf([](int k) { return (k * 7) % 120; });
  const Values bits = blockOf([](int k) { return (k * 5) % 3 == 0 ? 1.0 : 0.0; });
  const Values huge = blockOf([](int k) { return k % 2 ? 4294967296.0 * (k - 32) : k - 40.0; });
  const Values halves = blockOf([](int k) { return (k - 32) * 2.5; });
  return {
      {mxSINGLE_CLASS, fillAs<float>, halves},
      {mxINT8_CLASS, fillAs<std::int8_t>, small},
      {mxUINT8_CLASS, fillAs<std::uint8_t>, unsignedSmall},
      {mxINT16_CLASS, fillAs<std::int16_t>, small},
      {mxUINT16_CLASS, fillAs<std::uint16_t>, unsignedSmall},
      {mxINT32_CLASS, fillAs<std::int32_t>, small},
      {mxUINT32_CLASS, fillAs<std::uint32_t>, unsignedSmall},
      {mxINT64_CLASS, fillAs<std::int64_t>, huge},
      {mxUINT64_CLASS, fillAs<std::uint64_t>, unsignedSmall},
      {mxLOGICAL_CLASS, fillAs<mxLogical>, bits},
  };
}

TEST_F(GatewayTest, OtherClassesAreTakenAsTheirDoubleValues) {
  const Values table = blockOf([](int k) { return 1 + k % 4; });
  const Values coef = blockOf([](int k) { return k % 3 - 1.0; });
  for (const auto &c : classCases()) {
    const std::string what = "class " + std::to_string(c.id);
    mxArray *a = standin::makeArray(ofClass(c.id));
    c.fillWith(a, c.values);
    const mxArray *dct = call(Plugin::Dct, 1, {a});
    expectOneNew8x8Double(dct, what.c_str());
    EXPECT_EQ(valuesOf(dct), modelFdct(c.values)) << what;
    standin::reset();

    // As coefficients, and as the table.
    mxArray *ca = standin::makeArray(ofClass(c.id)), *qd = standin::makeArray(kDouble8x8);
    c.fillWith(ca, c.values);
    fill(qd, table);
    EXPECT_EQ(valuesOf(call(Plugin::Idct, 1, {ca, qd})), modelIdct(c.values, table)) << what << " coefficients";
    standin::reset();

    mxArray *cd = standin::makeArray(kDouble8x8), *qa = standin::makeArray(ofClass(c.id));
    fill(cd, coef);
    c.fillWith(qa, c.values);
    EXPECT_EQ(valuesOf(call(Plugin::Idct, 1, {cd, qa})), modelIdct(coef, c.values)) << what << " table";
    standin::reset();
  }
}

// Blocks made of the two ends of a class's range: selector 0 is zero, 1 the low end, 2 the
// high end.
using Selectors = std::array<int, 64>;

struct ExtremeCase {
  const char *what;
  mxClassID id;
  double low, high;  // the two ends as double() gives them, written out by hand
  std::function<void(mxArray *, const Selectors &)> fill;
};

template <class T>
ExtremeCase extremes(const char *what, mxClassID id, T low, T high, double lowAsDouble, double highAsDouble) {
  return {what, id, lowAsDouble, highAsDouble, [low, high](mxArray *a, const Selectors &pattern) {
            for (std::size_t i = 0; i < pattern.size(); ++i) {
              const T x = pattern[i] == 0 ? T(0) : pattern[i] == 1 ? low : high;
              std::memcpy(standin::bytes(a) + i * sizeof(T), &x, sizeof(T));
            }
          }};
}

std::vector<ExtremeCase> extremeCases() {
  using F = std::numeric_limits<float>;
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  return {
      extremes<std::int8_t>("int8", mxINT8_CLASS, -128, 127, -128.0, 127.0),
      extremes<std::uint8_t>("uint8", mxUINT8_CLASS, 0, 255, 0.0, 255.0),
      extremes<std::int16_t>("int16", mxINT16_CLASS, -32768, 32767, -32768.0, 32767.0),
      extremes<std::uint16_t>("uint16", mxUINT16_CLASS, 0, 65535, 0.0, 65535.0),
      extremes<std::int32_t>("int32", mxINT32_CLASS, INT32_MIN, INT32_MAX, -2147483648.0, 2147483647.0),
      extremes<std::uint32_t>("uint32", mxUINT32_CLASS, 0, UINT32_MAX, 0.0, 4294967295.0),
      // double() rounds the 64-bit ends to the nearest double: +-2^63 and 2^64.
      extremes<std::int64_t>("int64", mxINT64_CLASS, INT64_MIN, INT64_MAX, -9223372036854775808.0,
                             9223372036854775808.0),
      extremes<std::uint64_t>("uint64", mxUINT64_CLASS, 0, UINT64_MAX, 0.0, 18446744073709551616.0),
      extremes<float>("single, -realmax and realmax", mxSINGLE_CLASS, -F::max(), F::max(), -3.4028234663852886e38,
                      3.4028234663852886e38),
      extremes<float>("single denormals", mxSINGLE_CLASS, -F::denorm_min(), F::denorm_min(), -1.401298464324817e-45,
                      1.401298464324817e-45),
      extremes<float>("single NaN and Inf", mxSINGLE_CLASS, F::quiet_NaN(), F::infinity(), nan, inf),
      extremes<float>("single -Inf and 2^24", mxSINGLE_CLASS, -F::infinity(), 16777216.0f, -inf, 16777216.0),
      extremes<mxLogical>("logical", mxLOGICAL_CLASS, false, true, 0.0, 1.0),
  };
}

// The DC term of a block of 64 equal values v, worked out by hand: with t the truncated v,
// 256 t wraps modulo 2^32, and adding 2 and shifting right by 2 gives 64 t while |t| < 2^23.
double constantBlockDc(double v) {
  const std::int64_t t = v > -2147483649.0 && v < 2147483648.0 ? static_cast<std::int64_t>(v) : INT32_MIN;
  const std::uint32_t bits = static_cast<std::uint32_t>(static_cast<std::uint64_t>(t) * 256u + 2u);
  const std::int64_t wrapped = bits >= 0x80000000u ? std::int64_t{bits} - 4294967296 : std::int64_t{bits};
  return std::floor(static_cast<double>(wrapped) / 4);
}

// Both ends of every class's range, as input, as coefficients and as the table, give the
// transform of the values that double() gives: the reference model's results, and for
// blocks of one value also the DC term worked out by hand. A 16-bit class read with the
// wrong signedness, or a 64-bit class read as 32 bits, fails here.
TEST_F(GatewayTest, BothEndsOfEveryClassAreTakenAsDoubleGivesThem) {
  Selectors lowEverywhere, highEverywhere, bothEnds, lowAtDc{}, highAtDc{};
  lowEverywhere.fill(1);
  highEverywhere.fill(2);
  for (std::size_t k = 0; k < 64; ++k) bothEnds[k] = static_cast<int>((k * 7) % 3);
  lowAtDc[0] = 1;
  highAtDc[0] = 2;
  const std::pair<const char *, Selectors> blocks[] = {{"low end everywhere", lowEverywhere},
                                                       {"high end everywhere", highEverywhere},
                                                       {"both ends and zeros", bothEnds},
                                                       {"low end at index 0", lowAtDc},
                                                       {"high end at index 0", highAtDc}};
  const Values table = blockOf([](int k) { return 1 + k % 4; });
  const Values coef = blockOf([](int k) { return k % 3 - 1.0; });
  for (const ExtremeCase &c : extremeCases())
    for (const auto &block : blocks) {
      const Selectors &pattern = block.second;
      const std::string what = std::string(c.what) + ", " + block.first;
      const Values asDouble = blockOf([&](int k) {
        const int s = pattern[static_cast<std::size_t>(k)];
        return s == 0 ? 0.0 : s == 1 ? c.low : c.high;
      });
      mxArray *a = standin::makeArray(ofClass(c.id));
      c.fill(a, pattern);
      const mxArray *dct = call(Plugin::Dct, 1, {a});
      expectOneNew8x8Double(dct, what.c_str());
      EXPECT_EQ(valuesOf(dct), modelFdct(asDouble)) << what;
      if (pattern == lowEverywhere || pattern == highEverywhere) {
        EXPECT_EQ(valuesOf(dct), sparse({{0, constantBlockDc(asDouble[0])}})) << what << ", DC by hand";
      }
      standin::reset();

      mxArray *ca = standin::makeArray(ofClass(c.id)), *qd = standin::makeArray(kDouble8x8);
      c.fill(ca, pattern);
      fill(qd, table);
      EXPECT_EQ(valuesOf(call(Plugin::Idct, 1, {ca, qd})), modelIdct(asDouble, table)) << what << " as coefficients";
      standin::reset();

      mxArray *cd = standin::makeArray(kDouble8x8), *qa = standin::makeArray(ofClass(c.id));
      fill(cd, coef);
      c.fill(qa, pattern);
      EXPECT_EQ(valuesOf(call(Plugin::Idct, 1, {cd, qa})), modelIdct(coef, asDouble)) << what << " as the table";
      standin::reset();
    }
}

TEST_F(GatewayTest, TablesOfAnyShapeGiveTheirFirst64Values) {
  const Values coef = blockOf([](int k) { return (k * 11) % 17 - 8.0; });
  const Values table = blockOf([](int k) { return 1 + (k * 3) % 10; });
  // Among them tables of 8 by 8 pages that are not one for each channel of a stack: one
  // page, pages along a fourth dimension, and pages for one block, which takes the first.
  const std::vector<std::vector<mwSize>> shapes = {{1, 64}, {64, 1}, {4, 4, 4}, {2, 32}, {100, 1}, {9, 9},
                                                   {8, 8, 1}, {8, 8, 1, 2}, {8, 8, 2, 2}, {2, 8, 8}, {8, 16, 2},
                                                   {8, 8, 3}};
  for (const auto &dims : shapes) {
    mxArray *c = standin::makeArray(kDouble8x8), *q = standin::makeArray(ofDims(dims));
    fill(c, coef);
    // Values past the 64th are never read; make them obviously different.
    auto *tableData = reinterpret_cast<double *>(standin::bytes(q));
    for (std::size_t i = 0; i < static_cast<std::size_t>(mxGetNumberOfElements(q)); ++i) tableData[i] = i < 64 ? table[i] : 1e9;
    const mxArray *out = call(Plugin::Idct, 1, {c, q});
    const std::string what = "table of " + std::to_string(mxGetNumberOfElements(q)) + " in " +
                             std::to_string(dims.size()) + " dimensions";
    ASSERT_NE(out, nullptr) << what;
    EXPECT_EQ(valuesOf(out), idct(coef, table)) << what;
    standin::reset();
  }
}

// A stack of `blocks` blocks, block b holding f(b, k) at storage index k.
std::vector<Values> stackValues(std::size_t blocks, double (*f)(std::size_t, int)) {
  std::vector<Values> v;
  for (std::size_t b = 0; b < blocks; ++b) v.push_back(blockOf([&](int k) { return f(b, k); }));
  return v;
}

void fillStack(mxArray *a, const std::vector<Values> &blocks) {
  for (std::size_t b = 0; b < blocks.size(); ++b)
    std::memcpy(standin::bytes(a) + b * sizeof(Values), blocks[b].data(), sizeof(Values));
}

void expectStack(const mxArray *out, const std::vector<mwSize> &dims, const std::vector<Values> &blocks,
                 const std::string &what) {
  ASSERT_NE(out, nullptr) << what;
  EXPECT_EQ(mxGetClassID(out), mxDOUBLE_CLASS) << what;
  EXPECT_EQ(std::vector<mwSize>(mxGetDimensions(out), mxGetDimensions(out) + mxGetNumberOfDimensions(out)), dims)
      << what;
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    Values got;
    std::memcpy(got.data(), mxGetPr(out) + 64 * b, sizeof(Values));
    EXPECT_EQ(got, blocks[b]) << what << ", block " << b;
  }
}

TEST_F(GatewayTest, StacksAreTransformedBlockByBlock) {
  const Values table = blockOf([](int k) { return 1 + k % 6; });
  for (const std::vector<mwSize> &dims : std::vector<std::vector<mwSize>>{{8, 8, 3}, {8, 8, 2, 3}, {8, 8, 1, 1, 2},
                                                                           {8, 8, 0}, {8, 8, 4, 0}, {8, 8, 0, kHuge, kHuge}}) {
    std::size_t blocks = 1;
    for (std::size_t i = 2; i < dims.size(); ++i) blocks *= static_cast<std::size_t>(dims[i]);
    const auto in = stackValues(blocks, [](std::size_t b, int k) { return (k * 7.0 + 13.0 * static_cast<double>(b)) - 100; });
    std::vector<Values> forward, inverse;
    for (const Values &v : in) {
      forward.push_back(fdct(v));
      inverse.push_back(idct(v, table));
    }
    const std::string what = "stack of " + std::to_string(blocks);

    mxArray *a = standin::makeArray(ofDims(dims));
    fillStack(a, in);
    expectStack(call(Plugin::Dct, 1, {a}), dims, forward, "DCT " + what);
    mxArray *q = standin::makeArray(kDouble8x8);
    fill(q, table);
    expectStack(call(Plugin::Idct, 1, {a, q}), dims, inverse, "IDCT " + what);
    EXPECT_EQ(standin::createdCount(), 2) << what;
    EXPECT_TRUE(standin::reports().empty()) << what;
    standin::reset();
  }
}

TEST_F(GatewayTest, StacksOfOtherClassesAreTakenAsTheirDoubleValues) {
  const std::vector<mwSize> dims = {8, 8, 5};
  const auto in = stackValues(5, [](std::size_t b, int k) { return (k * 5.0 + 31.0 * static_cast<double>(b)) - 150; });
  std::vector<Values> forward;
  for (const Values &v : in) forward.push_back(modelFdct(v));
  mxArray *a = standin::makeArray(ofClass(mxINT16_CLASS, dims));
  for (std::size_t b = 0; b < in.size(); ++b)
    for (std::size_t k = 0; k < 64; ++k) {
      const auto x = static_cast<std::int16_t>(in[b][k]);
      std::memcpy(standin::bytes(a) + 2 * (64 * b + k), &x, 2);
    }
  expectStack(call(Plugin::Dct, 1, {a}), dims, forward, "int16 stack");
}

// An 8x8xNxK stack with an 8x8xK table: channel k, blocks k*N .. k*N + N - 1, takes page
// k, of any class, as the codec plug-ins take their tables.
TEST_F(GatewayTest, IdctTakesATablePageForEachChannelOfAStack) {
  struct PagesCase {
    mwSize blocks, channels;
    mxClassID tableClass;
  };
  for (const PagesCase &c : {PagesCase{3, 2, mxDOUBLE_CLASS}, PagesCase{1, 3, mxDOUBLE_CLASS}, PagesCase{2, 4, mxUINT8_CLASS},
                             PagesCase{2, 3, mxINT16_CLASS}, PagesCase{0, 3, mxUINT8_CLASS}}) {
    const auto perChannel = static_cast<std::size_t>(c.blocks), channels = static_cast<std::size_t>(c.channels);
    const std::size_t blocks = perChannel * channels;
    const std::string what = "8x8x" + std::to_string(perChannel) + "x" + std::to_string(channels) +
                             " stack, table of class " + std::to_string(c.tableClass);
    const auto in = stackValues(blocks, [](std::size_t b, int k) { return (k * 5.0 + 17.0 * static_cast<double>(b)) - 90; });
    const auto pages = stackValues(channels, [](std::size_t p, int k) {
      return 1.0 + static_cast<double>((static_cast<std::size_t>(k) + 3 * p) % 7);
    });
    std::vector<Values> expected;
    for (std::size_t b = 0; b < blocks; ++b) expected.push_back(modelIdct(in[b], pages[b / perChannel]));
    mxArray *a = standin::makeArray(ofDims({8, 8, c.blocks, c.channels}));
    fillStack(a, in);
    mxArray *q = standin::makeArray(ofClass(c.tableClass, {8, 8, c.channels}));
    for (std::size_t p = 0; p < pages.size(); ++p)
      for (std::size_t k = 0; k < 64; ++k) {
        const auto v = static_cast<std::int16_t>(pages[p][k]);
        if (c.tableClass == mxDOUBLE_CLASS)
          std::memcpy(standin::bytes(q) + 8 * (64 * p + k), &pages[p][k], 8);
        else if (c.tableClass == mxINT16_CLASS)
          std::memcpy(standin::bytes(q) + 2 * (64 * p + k), &v, 2);
        else
          standin::bytes(q)[64 * p + k] = static_cast<std::uint8_t>(v);
      }
    expectStack(call(Plugin::Idct, 1, {a, q}), {8, 8, c.blocks, c.channels}, expected, what);
    EXPECT_TRUE(standin::reports().empty()) << what;
    standin::reset();
  }
}

TEST_F(GatewayTest, AMalformedOutputFromTheHostIsRefusedAndLeftUnwritten) {
  using standin::OutputFault;
  const std::pair<OutputFault, const char *> faults[] = {
      {OutputFault::Empty, "empty"},           {OutputFault::Single, "single"},
      {OutputFault::Complex, "complex"},       {OutputFault::TwoDimensional, "8x8 for a stack"},
      {OutputFault::FewerElements, "fewer elements"}, {OutputFault::NoData, "no data"}};
  for (const auto &[fault, faultName] : faults) {
    for (Plugin p : {Plugin::Dct, Plugin::Idct}) {
      const std::string what = std::string(name(p)) + ", output " + faultName;
      standin::setOutputFault(fault);
      std::vector<const mxArray *> args = make({ofDims({8, 8, 3}), kDouble8x8});
      if (p == Plugin::Dct) args.pop_back();
      EXPECT_EQ(call(p, 1, args), nullptr) << what;
      expectRefused(name(p), kBadOutput, what);
      ASSERT_EQ(standin::createdCount(), 1) << what;
      if (const unsigned char *data = standin::bytes(standin::lastCreated())) {
        const std::vector<unsigned char> untouched(3 * 64 * sizeof(double), standin::kFill);
        EXPECT_EQ(std::memcmp(data, untouched.data(), untouched.size()), 0) << what << ": written";
      }
      standin::reset();
    }
  }
}

// An input with values: each stored as its class holds it (double, int16 or uint8 here).
struct Input {
  ArrayParams params;
  std::vector<double> values;  // the first values; the rest stay 0
};

mxArray *makeInput(const Input &in) {
  mxArray *a = standin::makeArray(in.params);
  unsigned char *bytes = standin::bytes(a);
  for (std::size_t i = 0; i < in.values.size(); ++i) {
    const double v = in.values[i];
    switch (in.params.classId) {
      case mxINT16_CLASS: {
        const auto x = static_cast<std::int16_t>(v);
        std::memcpy(bytes + 2 * i, &x, 2);
        break;
      }
      case mxUINT8_CLASS: bytes[i] = static_cast<std::uint8_t>(v); break;
      default: std::memcpy(bytes + 8 * i, &v, 8); break;
    }
  }
  return a;
}

const Input kOnes8x8{kDouble8x8, std::vector<double>(64, 1.0)};

// Each plug-in's inputs for a call that it takes, and its sentence for any other count.
struct CountCase {
  const char *plugin;
  std::vector<Input> inputs;
  const char *inputsMessage;
};

std::vector<CountCase> countCases() {
  return {
      {"DCT", {kOnes8x8}, kDctInputs},
      {"IDCT", {kOnes8x8, kOnes8x8}, kIdctInputs},
      {"blockdct_encode", {{ofClass(mxUINT8_CLASS), {}}, kOnes8x8}, "Two input arguments allowed."},
      {"blockdct_decode", {{ofClass(mxINT16_CLASS, {8, 8, 1}), {}}, kOnes8x8, {ofDims({1, 2}), {8, 8}}},
       "Three input arguments allowed."},
  };
}

// Every plug-in, with no input up to one more than it takes and for 0, 1 and 2 outputs:
// the inputs' sentence for every other input count, whatever the outputs; then the
// outputs' sentence; one output is the one call that is taken.
TEST_F(GatewayTest, EveryPluginRefusesEveryOtherArgumentCountWithItsSentence) {
  const std::vector<CountCase> cases = countCases();
  for (const Entry &gateway : kGateways)
    EXPECT_TRUE(std::any_of(cases.begin(), cases.end(), [&](const CountCase &c) { return gateway.name == std::string(c.plugin); }))
        << gateway.name << " has no case here";
  for (const CountCase &c : cases)
    for (std::size_t nrhs = 0; nrhs <= c.inputs.size() + 1; ++nrhs)
      for (int nlhs = 0; nlhs <= 2; ++nlhs) {
        std::vector<const mxArray *> args;
        for (std::size_t i = 0; i < nrhs; ++i) args.push_back(makeInput(i < c.inputs.size() ? c.inputs[i] : kOnes8x8));
        const std::string what =
            std::string(c.plugin) + " with " + std::to_string(nrhs) + " inputs for " + std::to_string(nlhs) + " outputs";
        const mxArray *out = call(c.plugin, nlhs, args);
        const char *expected = nrhs != c.inputs.size() ? c.inputsMessage : nlhs != 1 ? kOutputs : nullptr;
        if (expected) {
          EXPECT_EQ(out, nullptr) << what;
          EXPECT_EQ(standin::createdCount(), 0) << what;
          expectRefused(c.plugin, expected, what);
        } else {
          EXPECT_NE(out, nullptr) << what;
          EXPECT_EQ(standin::createdCount(), 1) << what;
          EXPECT_TRUE(standin::reports().empty()) << what;
        }
        standin::reset();
      }
}

std::vector<mwSize> dimsOf(const mxArray *a) {
  return std::vector<mwSize>(mxGetDimensions(a), mxGetDimensions(a) + mxGetNumberOfDimensions(a));
}

// The codec plug-ins give the codec layer's result over the host's column-major layouts,
// in the stack's and the image's shape, with a table and channels or none.
TEST_F(GatewayTest, TheCodecPluginsEncodeAndDecodeInTheHostsLayout) {
  std::vector<double> table(64);
  for (std::size_t k = 0; k < 64; ++k) table[k] = 1.0 + static_cast<double>((k * 5) % 23);
  const Input q{kDouble8x8, table};
  struct Shape {
    std::size_t h, w, c;
  };
  for (const Shape &shape :
       {Shape{8, 8, 1}, Shape{13, 21, 1}, Shape{9, 17, 3}, Shape{1, 40, 2}, Shape{0, 5, 3}, Shape{16, 9, 0}}) {
    const std::size_t h = shape.h, w = shape.w, c = shape.c;
    const std::string what = std::to_string(h) + "x" + std::to_string(w) + "x" + std::to_string(c);
    const std::size_t blocks = tilesAlong(h) * tilesAlong(w);
    std::vector<double> samples(h * w * c);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<double>((i * 37 + i / 7) % 256);
    std::vector<mwSize> imageDims = {static_cast<mwSize>(h), static_cast<mwSize>(w)};
    if (c != 1) imageDims.push_back(static_cast<mwSize>(c));
    std::vector<mwSize> stackDims = {8, 8, static_cast<mwSize>(blocks)};
    if (c != 1) stackDims.push_back(static_cast<mwSize>(c));

    std::vector<std::uint8_t> image(samples.begin(), samples.end());
    std::vector<std::int16_t> coef(64 * blocks * c);
    encodeImage(coef.data(), columnMajorStack(h, w), image.data(), columnMajorImage(h, w, c), table.data(), 1);
    const mxArray *encoded = call("blockdct_encode", 1, {makeInput({ofClass(mxUINT8_CLASS, imageDims), samples}), makeInput(q)});
    ASSERT_NE(encoded, nullptr) << what;
    EXPECT_EQ(mxGetClassID(encoded), mxINT16_CLASS) << what;
    EXPECT_EQ(dimsOf(encoded), stackDims) << what;
    EXPECT_TRUE(coef.empty() || std::memcmp(mxGetData(encoded), coef.data(), 2 * coef.size()) == 0) << what;

    std::vector<std::uint8_t> decoded(h * w * c);
    decodeImage(decoded.data(), columnMajorImage(h, w, c), coef.data(), columnMajorStack(h, w), table.data(), 1);
    std::vector<double> size = {static_cast<double>(h), static_cast<double>(w)};
    if (c != 1) size.push_back(static_cast<double>(c));
    const std::vector<double> coefValues(coef.begin(), coef.end());
    // int16, and double or uint8 taken as their values; sz with C, or without it.
    for (mxClassID id : {mxINT16_CLASS, mxDOUBLE_CLASS}) {
      for (std::size_t given = 2; given <= 3; ++given) {
        if (given == 2 && c != 1) continue;
        const std::vector<double> sz(size.begin(), size.begin() + static_cast<std::ptrdiff_t>(std::min(given, size.size())));
        std::vector<double> szValues = sz;
        if (szValues.size() < given) szValues.push_back(1);
        const mxArray *out = call("blockdct_decode", 1,
                                  {makeInput({ofClass(id, stackDims), coefValues}), makeInput(q),
                                   makeInput({ofDims({1, static_cast<mwSize>(szValues.size())}), szValues})});
        const std::string how = what + ", class " + std::to_string(id) + ", sz of " + std::to_string(given);
        ASSERT_NE(out, nullptr) << how;
        EXPECT_EQ(mxGetClassID(out), mxUINT8_CLASS) << how;
        EXPECT_EQ(dimsOf(out), imageDims) << how;
        EXPECT_TRUE(decoded.empty() || std::memcmp(mxGetData(out), decoded.data(), decoded.size()) == 0) << how;
      }
    }
    // One block of one plane, as the hosts hold an 8x8x1 array: 8 by 8.
    if (blocks == 1 && c == 1) {
      const mxArray *out = call("blockdct_decode", 1,
                                {makeInput({ofClass(mxINT16_CLASS, {8, 8}), coefValues}), makeInput(q),
                                 makeInput({ofDims({1, 2}), size})});
      ASSERT_NE(out, nullptr) << what << ", an 8x8 stack";
      EXPECT_EQ(std::memcmp(mxGetData(out), decoded.data(), decoded.size()), 0) << what << ", an 8x8 stack";
    }
    standin::reset();
  }
}

// The codec plug-ins' refusals, each with the inputs that could make another check fail
// first if the order were not this one: for encode, the image's class, its kind, the
// table's class, shape and entries, then their count against the image's channels, then
// the stack's size; for decode, the coefficients' class, the table, sz (a value that is no
// size before one too large, wherever they stand), the stack's block count, then its
// channels against sz's, then the table count, then the whole stack's size.
TEST_F(GatewayTest, TheCodecPluginsRefuseInTheirOrder) {
  const Input uint8Image{ofClass(mxUINT8_CLASS, {8, 8}), {}};
  const Input ones8x8x2{ofDims({8, 8, 2}), std::vector<double>(128, 1.0)};
  const Input ones8x8x3{ofDims({8, 8, 3}), std::vector<double>(192, 1.0)};
  std::vector<double> secondPageBad(128, 1.0);
  secondPageBad[127] = 0;
  const Input badSecondPage{ofDims({8, 8, 2}), secondPageBad};
  const Input zeros8x8{kDouble8x8, {}};
  const Input complexTable{complexOf(ofDims({8, 8})), std::vector<double>(64, 1.0)};
  const Input complexBlock{complexOf(ofDims({8, 8})), {}};
  const Input int16Block{ofClass(mxINT16_CLASS, {8, 8}), {}};
  const auto sz = [](std::vector<double> v) { return Input{ofDims({1, static_cast<mwSize>(v.size())}), v}; };
  const auto int16Stack = [](std::vector<mwSize> dims) { return Input{ofClass(mxINT16_CLASS, std::move(dims)), {}}; };
  // A side whose image has more blocks than can be addressed, and channels that make a
  // stack of 64 blocks each too large where mwSize holds them (2^56 blocks).
  const mwSize hugeSide = static_cast<mwSize>(std::min<std::uintmax_t>(std::numeric_limits<mwSize>::max(), std::uintmax_t{1} << 40));
  const mwSize hugeChannels = static_cast<mwSize>(std::min<std::uintmax_t>(std::numeric_limits<mwSize>::max(), std::uintmax_t{1} << 50));
  struct CodecRefusal {
    const char *what;
    const char *plugin;
    std::vector<Input> inputs;
    const char *message;
  };
  const CodecRefusal cases[] = {
      {"double image", "blockdct_encode", {{kDouble8x8, {}}, kOnes8x8}, kNotUint8},
      {"class before complexity", "blockdct_encode", {{complexOf(ofDims({8, 8})), {}}, kOnes8x8}, kNotUint8},
      {"class before dimensions", "blockdct_encode", {{ofDims({8, 8, 2, 2}), {}}, kOnes8x8}, kNotUint8},
      {"logical image", "blockdct_encode", {{ofClass(mxLOGICAL_CLASS), {}}, kOnes8x8}, kNotUint8},
      {"complex uint8 image", "blockdct_encode", {{complexOf(ofClass(mxUINT8_CLASS)), {}}, kOnes8x8}, kBadImage},
      {"sparse uint8 image", "blockdct_encode", {{sparseOf(ofClass(mxUINT8_CLASS)), {}}, kOnes8x8}, kBadImage},
      {"8x8x2x2 image", "blockdct_encode", {{ofClass(mxUINT8_CLASS, {8, 8, 2, 2}), {}}, kOnes8x8}, kBadImage},
      {"8x8x1x2 image", "blockdct_encode", {{ofClass(mxUINT8_CLASS, {8, 8, 1, 2}), {}}, kOnes8x8}, kBadImage},
      {"image before table", "blockdct_encode", {{ofClass(mxUINT8_CLASS, {8, 8, 1, 2}), {}}, complexTable}, kBadImage},
      {"complex table", "blockdct_encode", {uint8Image, complexTable}, kNotRealNumeric},
      {"table's class before its shape", "blockdct_encode", {uint8Image, {complexOf(ofDims({1, 64})), {}}},
       kNotRealNumeric},
      {"1x64 table", "blockdct_encode", {uint8Image, {ofDims({1, 64}), std::vector<double>(64, 1.0)}}, kTableShape},
      {"8x7 table", "blockdct_encode", {uint8Image, {ofDims({8, 7}), std::vector<double>(56, 1.0)}}, kTableShape},
      {"7x8 table", "blockdct_encode", {uint8Image, {ofDims({7, 8}), std::vector<double>(56, 1.0)}}, kTableShape},
      {"8x8x2x2 table", "blockdct_encode", {uint8Image, {ofDims({8, 8, 2, 2}), std::vector<double>(256, 1.0)}}, kTableShape},
      {"8x8x1x2 table", "blockdct_encode", {uint8Image, {ofDims({8, 8, 1, 2}), std::vector<double>(128, 1.0)}}, kTableShape},
      {"zero table", "blockdct_encode", {uint8Image, zeros8x8}, kTableValues},
      {"a bad entry of the second table", "blockdct_encode", {{ofClass(mxUINT8_CLASS, {8, 8, 2}), {}}, badSecondPage},
       kTableValues},
      {"entries before count", "blockdct_encode", {uint8Image, badSecondPage}, kTableValues},
      {"two tables, one channel", "blockdct_encode", {uint8Image, ones8x8x2}, kTableCount},
      {"three tables, two channels", "blockdct_encode", {{ofClass(mxUINT8_CLASS, {8, 8, 2}), {}}, ones8x8x3}, kTableCount},
      {"two tables, no channel", "blockdct_encode", {{ofClass(mxUINT8_CLASS, {8, 8, 0}), {}}, ones8x8x2}, kTableCount},
      {"table count before the stack's size", "blockdct_encode",
       {{ofClass(mxUINT8_CLASS, {hugeSide, hugeSide}), {}}, ones8x8x2}, kTableCount},
      {"too many blocks", "blockdct_encode", {{ofClass(mxUINT8_CLASS, {hugeSide, hugeSide}), {}}, kOnes8x8}, kTooLarge},

      {"complex coefficients", "blockdct_decode", {complexBlock, kOnes8x8, sz({8, 8})}, kNotRealNumeric},
      {"char coefficients", "blockdct_decode", {{ofClass(mxCHAR_CLASS), {}}, kOnes8x8, sz({8, 8})}, kNotRealNumeric},
      {"coefficients before table", "blockdct_decode", {complexBlock, zeros8x8, sz({8, 8})}, kNotRealNumeric},
      {"complex table", "blockdct_decode", {int16Block, complexTable, sz({8, 8})}, kNotRealNumeric},
      {"table before sz", "blockdct_decode", {int16Block, zeros8x8, sz({8.5, 8})}, kTableValues},
      {"1x64 table", "blockdct_decode", {int16Block, {ofDims({1, 64}), std::vector<double>(64, 1.0)}, sz({8, 8})}, kTableShape},
      {"sz of one value", "blockdct_decode", {int16Block, kOnes8x8, sz({8})}, kBadSize},
      {"sz of four values", "blockdct_decode", {int16Block, kOnes8x8, sz({8, 8, 1, 1})}, kBadSize},
      {"logical sz", "blockdct_decode", {int16Block, kOnes8x8, {ofClass(mxLOGICAL_CLASS, {1, 2}), {1, 1}}}, kBadSize},
      {"char sz", "blockdct_decode", {int16Block, kOnes8x8, {ofClass(mxCHAR_CLASS, {1, 2}), {}}}, kBadSize},
      {"fractional sz", "blockdct_decode", {int16Block, kOnes8x8, sz({8, 8.5})}, kBadSize},
      {"negative sz", "blockdct_decode", {int16Block, kOnes8x8, sz({-8, 8})}, kBadSize},
      {"no size after one too large", "blockdct_decode", {int16Block, kOnes8x8, sz({9007199254740992.0, 8.5})}, kBadSize},
      {"sz of 2^53", "blockdct_decode", {int16Block, kOnes8x8, sz({9007199254740992.0, 8})}, kTooLarge},
      {"a grid too large before the stack", "blockdct_decode", {int16Stack({8, 7}), kOnes8x8, sz({1e15, 1e15})}, kTooLarge},
      {"8x7 stack", "blockdct_decode", {int16Stack({8, 7}), kOnes8x8, sz({8, 8})}, kBadStack},
      {"7x8 stack", "blockdct_decode", {int16Stack({7, 8}), kOnes8x8, sz({8, 8})}, kBadStack},
      {"8x8x1x1x2 stack", "blockdct_decode", {int16Stack({8, 8, 1, 1, 2}), kOnes8x8, sz({8, 8})}, kBadStack},
      {"3 blocks for 4", "blockdct_decode", {int16Stack({8, 8, 3}), kOnes8x8, sz({16, 16})}, kBadStack},
      {"5 blocks for 4", "blockdct_decode", {int16Stack({8, 8, 5}), kOnes8x8, sz({16, 16})}, kBadStack},
      {"1 block for 2", "blockdct_decode", {int16Block, kOnes8x8, sz({8, 9})}, kBadStack},
      {"2 channels for 3", "blockdct_decode", {int16Stack({8, 8, 1, 2}), kOnes8x8, sz({8, 8, 3})}, kBadStack},
      {"2 channels for 1", "blockdct_decode", {int16Stack({8, 8, 1, 2}), kOnes8x8, sz({8, 8, 1})}, kBadStack},
      {"stack before table count", "blockdct_decode", {int16Stack({8, 8, 2}), ones8x8x3, sz({8, 8})}, kBadStack},
      {"two tables, one channel", "blockdct_decode", {int16Block, ones8x8x2, sz({8, 8})}, kTableCount},
      {"three tables, two channels", "blockdct_decode", {int16Stack({8, 8, 1, 2}), ones8x8x3, sz({8, 8})}, kTableCount},
      {"table count before the stack's size", "blockdct_decode",
       {int16Stack({8, 8, 64, hugeChannels}), ones8x8x2, sz({512, 8, static_cast<double>(hugeChannels)})}, kTableCount},
  };
  for (const CodecRefusal &c : cases) {
    std::vector<const mxArray *> args;
    for (const Input &in : c.inputs) args.push_back(makeInput(in));
    const std::string what = std::string(c.plugin) + ": " + c.what;
    EXPECT_EQ(call(c.plugin, 1, args), nullptr) << what;
    EXPECT_EQ(standin::createdCount(), 0) << what;
    expectRefused(c.plugin, c.message, what);
    standin::reset();
  }
}

// The codec plug-ins' size arithmetic at the edges of mwSize and of the address space, on
// every host width (64-bit, 32-bit int mwSize, 32-bit size_t): a size is too large where
// its stack's values, counted as doubles, cannot be addressed or mwSize cannot hold one of
// its dimensions; otherwise the host creates the output or reports that it cannot.
TEST_F(GatewayTest, TheCodecPluginsSizesAtTheEdgesOfMwSizeAndTheAddressSpace) {
  const char *kNoMemory = kOutOfMemory;
  const char *kStack = kBadStack;
  using Wide = std::uintmax_t;
  // The widths of this build, and the addressable and countable of each.
  const auto addressable = [](Wide blocks) { return blocks <= SIZE_MAX / (64 * sizeof(double)); };
  const auto countable = [](Wide n) { return n <= static_cast<Wide>(std::numeric_limits<mwSize>::max()); };
  const auto sized = [](Wide n) { return n <= SIZE_MAX; };
  const auto most = [](Wide n) { return static_cast<mwSize>(std::min<Wide>(std::numeric_limits<mwSize>::max(), n)); };
  const Wide k16 = Wide{1} << 16, k26 = Wide{1} << 26, k28 = Wide{1} << 28, k29 = Wide{1} << 29, k30 = Wide{1} << 30,
             k31 = Wide{1} << 31, k32 = Wide{1} << 32, k40 = Wide{1} << 40, k54 = Wide{1} << 54;
  const auto decode = [&](std::vector<mwSize> stack, std::vector<double> sz) {
    return call("blockdct_decode", 1,
                {makeInput({ofClass(mxINT16_CLASS, std::move(stack)), {}}), makeInput(kOnes8x8),
                 makeInput({ofDims({1, static_cast<mwSize>(sz.size())}), sz})});
  };
  const auto encode = [&](std::vector<mwSize> dims) {
    return call("blockdct_encode", 1, {makeInput({ofClass(mxUINT8_CLASS, std::move(dims)), {}}), makeInput(kOnes8x8)});
  };
  struct SizeCase {
    const char *what;
    const char *plugin;
    std::function<const mxArray *()> run;
    const char *refusal;       // or nullptr for a result
    std::vector<mwSize> dims;  // of the result
  };
  const SizeCase cases[] = {
      // 2^28 blocks of an image 2^34 bytes large.
      {"decode, 2^31 rows", "blockdct_decode", [&] { return decode({8, 8, most(k28)}, {2147483648.0, 8}); },
       addressable(k28) && countable(k31) ? kNoMemory : kTooLarge, {}},
      {"decode, 2^32 columns", "blockdct_decode", [&] { return decode({8, 8, most(k29)}, {8, 4294967296.0}); },
       sized(k32) && addressable(k29) && countable(k32) ? kNoMemory : kTooLarge, {}},
      {"decode, 2^32 blocks", "blockdct_decode", [&] { return decode({8, 8, 1}, {8388608.0, 32768.0}); },
       addressable(k32) && countable(k32) ? kStack : kTooLarge, {}},
      {"decode, 2^64 blocks", "blockdct_decode", [&] { return decode({8, 8, 1}, {34359738368.0, 34359738368.0}); }, kTooLarge, {}},
      {"decode, 0 x 2^40", "blockdct_decode", [&] { return decode({8, 8, 0}, {0, 1099511627776.0}); },
       sized(k40) && countable(k40) ? nullptr : kTooLarge, {0, most(k40)}},
      {"encode, 2^30 x 2^30", "blockdct_encode", [&] { return encode({most(k30), most(k30)}); },
       addressable(k54) && countable(k54) ? kNoMemory : kTooLarge, {}},
      {"encode, 2^16 x 2^16", "blockdct_encode", [&] { return encode({most(k16), most(k16)}); }, addressable(k26) ? kNoMemory : kTooLarge, {}},
      {"encode, the most rows x 0", "blockdct_encode", [&] { return encode({most(Wide{1} << 60), 0}); }, nullptr, {8, 8, 0}},
      {"encode, the most rows x 0 x 3", "blockdct_encode", [&] { return encode({most(Wide{1} << 60), 0, 3}); }, nullptr, {8, 8, 0, 3}},
  };
  for (const SizeCase &c : cases) {
    const mxArray *out = c.run();
    if (c.refusal) {
      EXPECT_EQ(out, nullptr) << c.what;
      expectRefused(c.plugin, c.refusal, c.what);
    } else {
      ASSERT_NE(out, nullptr) << c.what;
      EXPECT_TRUE(standin::reports().empty()) << c.what;
      EXPECT_EQ(dimsOf(out), c.dims) << c.what;
    }
    standin::reset();
  }
}

}  // namespace
}  // namespace blockdct::testing
