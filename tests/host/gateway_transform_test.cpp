// DCT and IDCT through the stand-in host: their refusals, identifiers and order; what a call
// creates; the argument classes (at both ends of their ranges) and table shapes that are
// taken by value; stacks, IDCT's table pages, and a host's malformed output.
#include <gtest/gtest.h>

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

#include "gateway_harness.h"

namespace blockdct::testing {
namespace {

// One call and the sentence it must get. The arguments are kept as descriptions, not arrays,
// because reset() frees the host's arrays after each case.
struct RefusalCase {
  const char *what;
  Plugin plugin;
  int nlhs;
  std::vector<ArrayParams> args;
  const char *message;
};

// Cases with two faults fix the order of the checks: input count, output count, the first
// argument's shape, its class, the table's class, the table's length or page count, the stack's
// total size, and last the creation of the output. Moving a check in a plug-in changes which
// sentence such a case gets.
TEST_F(GatewayTest, RefusalsReportOneSentenceAndCreateNothing) {
  // The two flags after the dimensions are complex and sparse. Each array sets just one of them
  // and is otherwise a valid 8x8 double, so the flag alone must cause the refusal.
  const ArrayParams complex8x8{mxDOUBLE_CLASS, {8, 8}, true, false};
  const ArrayParams sparse8x8{mxDOUBLE_CLASS, {8, 8}, false, true};
  // Several shapes hold exactly 64 elements (1x64, 64x1, 8x2x4, 8x4x2), so a check of the element
  // count alone would let them through. With kHuge once, the stack passes the size checks and
  // fails at creation; with kHuge twice, its size is already refused.
  const RefusalCase cases[] = {
      {"no input", Plugin::Dct, 1, {}, kOneInput},
      {"two inputs", Plugin::Dct, 1, {kDouble8x8, kDouble8x8}, kOneInput},
      {"two inputs, no output", Plugin::Dct, 0, {kDouble8x8, kDouble8x8}, kOneInput},
      {"no input, two outputs", Plugin::Dct, 2, {}, kOneInput},
      {"no output", Plugin::Dct, 0, {kDouble8x8}, kOneOutput},
      {"two outputs", Plugin::Dct, 2, {kDouble8x8}, kOneOutput},
      {"8x7", Plugin::Dct, 1, {ofDims({8, 7})}, kDctShape},
      {"7x8", Plugin::Dct, 1, {ofDims({7, 8})}, kDctShape},
      {"1x64", Plugin::Dct, 1, {ofDims({1, 64})}, kDctShape},
      {"64x1", Plugin::Dct, 1, {ofDims({64, 1})}, kDctShape},
      {"8x2x4", Plugin::Dct, 1, {ofDims({8, 2, 4})}, kDctShape},
      {"8x4x2", Plugin::Dct, 1, {ofDims({8, 4, 2})}, kDctShape},
      {"9x8", Plugin::Dct, 1, {ofDims({9, 8})}, kDctShape},
      {"16x8", Plugin::Dct, 1, {ofDims({16, 8})}, kDctShape},
      {"8x9", Plugin::Dct, 1, {ofDims({8, 9})}, kDctShape},
      {"8x16", Plugin::Dct, 1, {ofDims({8, 16})}, kDctShape},
      {"64x64", Plugin::Dct, 1, {ofDims({64, 64})}, kDctShape},
      {"0x8", Plugin::Dct, 1, {ofDims({0, 8})}, kDctShape},
      {"8x0", Plugin::Dct, 1, {ofDims({8, 0})}, kDctShape},
      {"0x0", Plugin::Dct, 1, {ofDims({0, 0})}, kDctShape},
      {"8x0x8", Plugin::Dct, 1, {ofDims({8, 0, 8})}, kDctShape},
      {"8x8xhugexhuge", Plugin::Dct, 1, {ofDims({8, 8, kHuge, kHuge})}, kTooLarge},
      {"char 1x3: size before class", Plugin::Dct, 1, {ofClass(mxCHAR_CLASS, {1, 3})}, kDctShape},
      {"complex 8x7: size before class", Plugin::Dct, 1, {{mxDOUBLE_CLASS, {8, 7}, true}}, kDctShape},
      {"char 8x8", Plugin::Dct, 1, {ofClass(mxCHAR_CLASS)}, kNotRealNumeric},
      {"cell 8x8", Plugin::Dct, 1, {ofClass(mxCELL_CLASS)}, kNotRealNumeric},
      {"struct 8x8", Plugin::Dct, 1, {ofClass(mxSTRUCT_CLASS)}, kNotRealNumeric},
      {"function 8x8", Plugin::Dct, 1, {ofClass(mxFUNCTION_CLASS)}, kNotRealNumeric},
      {"object 8x8", Plugin::Dct, 1, {ofClass(mxUNKNOWN_CLASS)}, kNotRealNumeric},
      {"complex 8x8", Plugin::Dct, 1, {complex8x8}, kNotRealNumeric},
      {"sparse 8x8", Plugin::Dct, 1, {sparse8x8}, kNotRealNumeric},

      {"one input", Plugin::Idct, 1, {kDouble8x8}, kTwoInputs},
      {"three inputs", Plugin::Idct, 1, {kDouble8x8, kDouble8x8, kDouble8x8}, kTwoInputs},
      {"three inputs, no output", Plugin::Idct, 0, {kDouble8x8, kDouble8x8, kDouble8x8}, kTwoInputs},
      {"no output", Plugin::Idct, 0, {kDouble8x8, kDouble8x8}, kOneOutput},
      {"two outputs", Plugin::Idct, 2, {kDouble8x8, kDouble8x8}, kOneOutput},
      {"8x7", Plugin::Idct, 1, {ofDims({8, 7}), kDouble8x8}, kIdctShape},
      {"7x8", Plugin::Idct, 1, {ofDims({7, 8}), kDouble8x8}, kIdctShape},
      {"1x64", Plugin::Idct, 1, {ofDims({1, 64}), kDouble8x8}, kIdctShape},
      {"64x1", Plugin::Idct, 1, {ofDims({64, 1}), kDouble8x8}, kIdctShape},
      {"8x2x4", Plugin::Idct, 1, {ofDims({8, 2, 4}), kDouble8x8}, kIdctShape},
      {"9x8", Plugin::Idct, 1, {ofDims({9, 8}), kDouble8x8}, kIdctShape},
      {"16x8", Plugin::Idct, 1, {ofDims({16, 8}), kDouble8x8}, kIdctShape},
      {"8x9", Plugin::Idct, 1, {ofDims({8, 9}), kDouble8x8}, kIdctShape},
      {"8x16", Plugin::Idct, 1, {ofDims({8, 16}), kDouble8x8}, kIdctShape},
      {"64x64", Plugin::Idct, 1, {ofDims({64, 64}), kDouble8x8}, kIdctShape},
      {"0x8", Plugin::Idct, 1, {ofDims({0, 8}), kDouble8x8}, kIdctShape},
      {"8x0", Plugin::Idct, 1, {ofDims({8, 0}), kDouble8x8}, kIdctShape},
      {"0x0", Plugin::Idct, 1, {ofDims({0, 0}), kDouble8x8}, kIdctShape},
      {"8x8xhugexhuge", Plugin::Idct, 1, {ofDims({8, 8, kHuge, kHuge}), kDouble8x8}, kTooLarge},
      {"table before the stack's size", Plugin::Idct, 1, {ofDims({8, 8, kHuge, kHuge}), ofDims({1})}, kShortTable},
      {"stack too large to create", Plugin::Idct, 1, {ofDims({8, 8, kHuge}), kDouble8x8}, kOutOfMemory},
      {"size before the table", Plugin::Idct, 1, {ofDims({8, 7}), ofDims({1, 2})}, kIdctShape},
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
      {"8x8x3 table, 8x8x2x3x2 stack",
       Plugin::Idct,
       1,
       {ofDims({8, 8, 2, 3, 2}), ofDims({8, 8, 3})},
       kStackTableCount},
      {"uint8 8x8x2 table, 8x8x1x3 stack",
       Plugin::Idct,
       1,
       {ofDims({8, 8, 1, 3}), ofClass(mxUINT8_CLASS, {8, 8, 2})},
       kStackTableCount},
      {"table pages before the stack's size",
       Plugin::Idct,
       1,
       {ofDims({8, 8, kHuge, kHuge}), ofDims({8, 8, 2})},
       kStackTableCount},
      {"size before table pages", Plugin::Idct, 1, {ofDims({8, 7}), ofDims({8, 8, 3})}, kIdctShape},
      {"coefficients before table pages", Plugin::Idct, 1, {complex8x8, ofDims({8, 8, 3})}, kNotRealNumeric},
      {"table's class before its pages",
       Plugin::Idct,
       1,
       {kDouble8x8, {mxDOUBLE_CLASS, {8, 8, 3}, true}},
       kTableNotRealNumeric},
  };
  for (const auto &c : cases) {
    const auto args = make(c.args);
    const mxArray *out = call(c.plugin, c.nlhs, args);
    const std::string what = std::string(name(c.plugin)) + ": " + c.what;
    EXPECT_EQ(out, nullptr) << what;
    // Holds for the out-of-memory case too: a creation that fails is not counted.
    EXPECT_EQ(standin::createdCount(), 0) << what;
    expectRefused(name(c.plugin), c.message, what);
    standin::reset();
  }
}

// Copies a whole block of 64 doubles, so the array must be of class double and hold at least 64
// elements. Other classes go through fillAs.
void fill(mxArray *a, const Values &v) { std::memcpy(standin::bytes(a), v.data(), sizeof(Values)); }

// Returns a copy of the first 64 doubles, so the values outlive the reset() that frees the array.
// The array must exist and hold real doubles.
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

// Takes the coefficients and the table as doubles whatever class the plug-in was given, so a
// comparison with it also covers the plug-in's conversion.
Values modelIdct(const Values &coef, const Values &table) {
  Values out;
  reference::idct(out.data(), coef.data(), table.data());
  return out;
}

// Expects exactly one creation since the last reset(), so a test that makes several calls has to
// reset between them before using this check again.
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
  // The quarter makes every sample fractional, from -128.25 to 126.75, so the way the transform
  // drops fractions affects the result. The 64 values differ from one another, because 37 is odd
  // and multiplying by it modulo 256 repeats nothing.
  const Values samples = blockOf([](int k) { return (k * 37) % 256 - 128.25; });
  const Values coef = blockOf([](int k) { return (k * 13) % 31 - 15.0; });
  const Values table = blockOf([](int k) { return 1 + k % 9; });

  mxArray *a = standin::makeArray(kDouble8x8);
  fill(a, samples);
  const mxArray *dct = call(Plugin::Dct, 1, {a});
  expectOneNew8x8Double(dct, "DCT");
  // Exact equality, with no tolerance: the plug-in must return the very doubles that the direct
  // call gives.
  EXPECT_EQ(valuesOf(dct), fdct(samples));
  // Sets the count of creations back to 0 for the IDCT half. The DCT's values have been compared
  // by now, since its array is freed here.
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
  // Writes element i at byte i * sizeof(T) through memcpy, so the raw storage needs no cast to T.
  // The values must be representable in T: a fraction would be cut off, and a double outside an
  // integer type's range has no defined conversion.
  unsigned char *dst = standin::bytes(a);
  for (std::size_t i = 0; i < v.size(); ++i) {
    const T x = static_cast<T>(v[i]);
    std::memcpy(dst + i * sizeof(T), &x, sizeof(T));
  }
}

// The filler must match the class: it decides the width and encoding of the stored elements, and
// nothing checks it against id.
struct ClassCase {
  mxClassID id;
  void (*fillWith)(mxArray *, const Values &);
  Values values;  // representable in the class, so that double(A) gives them back
};

std::vector<ClassCase> classCases() {
  // From -60 to 59, which fits int8, the narrowest signed class; the next block runs from 0 to 119
  // for the unsigned ones.
  const Values small = blockOf([](int k) { return (k * 7) % 120 - 60.0; });
  const Values unsignedSmall = blockOf([](int k) { return (k * 7) % 120; });
  // 1 at each multiple of 3 and 0 elsewhere, the two values that a logical can hold.
  const Values bits = blockOf([](int k) { return (k * 5) % 3 == 0 ? 1.0 : 0.0; });
  // Odd entries are multiples of 2^32, whose low 32 bits are all zero: k = 33 gives 4294967296,
  // which a 32-bit read would take as 0. Even entries are small, from -40 to 22. All of them are
  // exact as doubles.
  const Values huge = blockOf([](int k) { return k % 2 ? 4294967296.0 * (k - 32) : k - 40.0; });
  // Steps of 2.5 from -80 to 77.5, half of them fractional and each exact in single precision, so
  // widening to double gives back the same number.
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

// Each class is read in three places: as DCT's input, as IDCT's coefficients and as IDCT's table.
// In the two IDCT calls the other argument is a plain double array, so a failure points at the
// argument of the class under test.
TEST_F(GatewayTest, OtherClassesAreTakenAsTheirDoubleValues) {
  const Values table = blockOf([](int k) { return 1 + k % 4; });
  const Values coef = blockOf([](int k) { return k % 3 - 1.0; });
  for (const auto &c : classCases()) {
    const std::string what = "class " + std::to_string(c.id);
    mxArray *a = standin::makeArray(ofClass(c.id));
    c.fillWith(a, c.values);
    const mxArray *dct = call(Plugin::Dct, 1, {a});
    expectOneNew8x8Double(dct, what.c_str());
    // The expected values come from the reference model rather than the library, so a misreading
    // shared by the plug-in and the library would still show.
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
    // Some of these tables hold zeros and negative entries. IDCT takes them as they are, and the
    // model is given the same numbers.
    c.fillWith(qa, c.values);
    EXPECT_EQ(valuesOf(call(Plugin::Idct, 1, {cd, qa})), modelIdct(coef, c.values)) << what << " table";
    standin::reset();
  }
}

// Blocks made of the two ends of a class's range: selector 0 is zero, 1 the low end, 2 the
// high end.
using Selectors = std::array<int, 64>;

// The ends exist twice: in the class's own type inside fill, and here as doubles. They cannot be
// derived from one another for 64-bit classes, where INT64_MAX is 2^63 - 1 but its double is 2^63.
struct ExtremeCase {
  const char *what;
  mxClassID id;
  double low, high;  // the two ends as double() gives them, written out by hand
  std::function<void(mxArray *, const Selectors &)> fill;
};

// Binds the typed ends into the filler, so the array receives their exact bits, while the
// hand-written doubles serve only for the expected results. If the conversion were computed here,
// the test would repeat the step it is meant to check.
template <class T>
ExtremeCase extremes(const char *what, mxClassID id, T low, T high, double lowAsDouble, double highAsDouble) {
  return {what, id, lowAsDouble, highAsDouble, [low, high](mxArray *a, const Selectors &pattern) {
            for (std::size_t i = 0; i < pattern.size(); ++i) {
              // Any selector other than 0 and 1 stores the high end, so patterns must keep to 0, 1
              // and 2.
              const T x = pattern[i] == 0 ? T(0) : pattern[i] == 1 ? low : high;
              std::memcpy(standin::bytes(a) + i * sizeof(T), &x, sizeof(T));
            }
          }};
}

std::vector<ExtremeCase> extremeCases() {
  using F = std::numeric_limits<float>;
  // Widening a single NaN or infinity gives the double one, so these are the expected values for
  // the non-finite cases.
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
  // Truncates toward zero where the result fits in 32 bits, which includes fractions just below
  // -2^31. NaN fails both comparisons, so it becomes INT32_MIN along with the infinities and every
  // value out of range.
  const std::int64_t t = v > -2147483649.0 && v < 2147483648.0 ? static_cast<std::int64_t>(v) : INT32_MIN;
  // Unsigned arithmetic makes the wrap modulo 2^32 well defined. For t = -128 the sum is -32766
  // modulo 2^32; for INT32_MIN the product vanishes and only the 2 is left.
  const std::uint32_t bits = static_cast<std::uint32_t>(static_cast<std::uint64_t>(t) * 256u + 2u);
  // Reads the 32 bits as a signed number by subtracting 2^32 when the top bit is set, without
  // relying on a narrowing cast.
  const std::int64_t wrapped = bits >= 0x80000000u ? std::int64_t{bits} - 4294967296 : std::int64_t{bits};
  // The floor of a division by 4 equals an arithmetic shift right by 2, also for negative numbers.
  // v = 127 gives 32514 / 4 = 8128.5, so 8128 = 64 * 127; v = -128 gives -8191.5, so -8192. Past
  // the limit it wraps: v = 2147483647 gives -254 / 4 = -63.5, so -64.
  return std::floor(static_cast<double>(wrapped) / 4);
}

// Both ends of every class's range, as input, as coefficients and as the table, give the
// transform of the values that double() gives: the reference model's results, and for
// blocks of one value also the DC term worked out by hand. A 16-bit class read with the
// wrong signedness, or a 64-bit class read as 32 bits, fails here.
TEST_F(GatewayTest, BothEndsOfEveryClassAreTakenAsDoubleGivesThem) {
  // The two DC patterns start as zeros through their braces, since only index 0 is set later. The
  // other three have no initial values and must be filled completely before use.
  Selectors lowEverywhere, highEverywhere, bothEnds, lowAtDc{}, highAtDc{};
  lowEverywhere.fill(1);
  highEverywhere.fill(2);
  // Repeats 0, 1, 2 along the storage order, because 7 leaves a remainder of 1 when divided by 3.
  // Zeros and both ends thus land in every row and column.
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
      // Builds the expected input from the hand-written doubles, never by reading the array back,
      // so an error in the array's conversion cannot cancel out.
      const Values asDouble = blockOf([&](int k) {
        const int s = pattern[static_cast<std::size_t>(k)];
        return s == 0 ? 0.0 : s == 1 ? c.low : c.high;
      });
      mxArray *a = standin::makeArray(ofClass(c.id));
      c.fill(a, pattern);
      const mxArray *dct = call(Plugin::Dct, 1, {a});
      expectOneNew8x8Double(dct, what.c_str());
      // A NaN is unequal to itself, so this comparison passes only if neither side yields one,
      // even for the block filled with NaN.
      EXPECT_EQ(valuesOf(dct), modelFdct(asDouble)) << what;
      // Only blocks of a single value have the simple hand calculation: everything but the DC term
      // is zero. This check depends on neither the library nor the model.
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
  // Whole coefficients from -8 to 8, paired with table entries from 1 to 10, so the expected block
  // depends on which 64 table entries are read.
  const Values coef = blockOf([](int k) { return (k * 11) % 17 - 8.0; });
  const Values table = blockOf([](int k) { return 1 + (k * 3) % 10; });
  // Among them tables of 8 by 8 pages that are not one for each channel of a stack: one
  // page, pages along a fourth dimension, and pages for one block, which takes the first.
  const std::vector<std::vector<mwSize>> shapes = {{1, 64},      {64, 1},   {4, 4, 4},  {2, 32},
                                                   {100, 1},     {9, 9},    {8, 8, 1},  {8, 8, 1, 2},
                                                   {8, 8, 2, 2}, {2, 8, 8}, {8, 16, 2}, {8, 8, 3}};
  // What counts is storage order, not position in the array. In the 9x9 table the 64 entries run
  // down its columns, so the ninth one is still in the first column, where an 8x8 corner would
  // have moved on to the second.
  for (const auto &dims : shapes) {
    mxArray *c = standin::makeArray(kDouble8x8), *q = standin::makeArray(ofDims(dims));
    fill(c, coef);
    // Values past the 64th are never read; make them obviously different.
    auto *tableData = reinterpret_cast<double *>(standin::bytes(q));
    // The array is walked to its real length, so shapes with more than 64 elements get the filler
    // in the rest: 36 entries of the 100x1 table, and the second and third pages of the 8x8x3 one.
    for (std::size_t i = 0; i < static_cast<std::size_t>(mxGetNumberOfElements(q)); ++i)
      tableData[i] = i < 64 ? table[i] : 1e9;
    const mxArray *out = call(Plugin::Idct, 1, {c, q});
    const std::string what =
        "table of " + std::to_string(mxGetNumberOfElements(q)) + " in " + std::to_string(dims.size()) + " dimensions";
    ASSERT_NE(out, nullptr) << what;
    EXPECT_EQ(valuesOf(out), idct(coef, table)) << what;
    standin::reset();
  }
}

// A stack of `blocks` blocks, block b holding f(b, k) at storage index k.
std::vector<Values> stackValues(std::size_t blocks, double (*f)(std::size_t, int)) {
  // The generator is a plain function pointer, so callers can pass only lambdas without captures.
  // With 0 blocks the result is empty, which the tests of empty stacks use.
  std::vector<Values> v;
  for (std::size_t b = 0; b < blocks; ++b) v.push_back(blockOf([&](int k) { return f(b, k); }));
  return v;
}

// Lays the blocks end to end, block b starting at element 64 * b. The array must be of class
// double with room for all of them; an empty list writes nothing.
void fillStack(mxArray *a, const std::vector<Values> &blocks) {
  for (std::size_t b = 0; b < blocks.size(); ++b)
    std::memcpy(standin::bytes(a) + b * sizeof(Values), blocks[b].data(), sizeof(Values));
}

// Checks the dimensions in full, zeros included, since an empty stack has no block left to compare
// and only its shape can be wrong.
void expectStack(const mxArray *out, const std::vector<mwSize> &dims, const std::vector<Values> &blocks,
                 const std::string &what) {
  ASSERT_NE(out, nullptr) << what;
  EXPECT_EQ(mxGetClassID(out), mxDOUBLE_CLASS) << what;
  EXPECT_EQ(std::vector<mwSize>(mxGetDimensions(out), mxGetDimensions(out) + mxGetNumberOfDimensions(out)), dims)
      << what;
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    Values got;
    // The offset counts doubles, 64 to a block, whereas fillStack counts bytes from the same
    // start.
    std::memcpy(got.data(), mxGetPr(out) + 64 * b, sizeof(Values));
    EXPECT_EQ(got, blocks[b]) << what << ", block " << b;
  }
}

// Blocks are spread over one or more dimensions past the second: 8x8x2x3 has 6 blocks and
// 8x8x1x1x2 has 2. The last shape is empty although its other dimensions are huge, so the plug-ins
// must not refuse it as too large.
TEST_F(GatewayTest, StacksAreTransformedBlockByBlock) {
  const Values table = blockOf([](int k) { return 1 + k % 6; });
  for (const std::vector<mwSize> &dims : std::vector<std::vector<mwSize>>{
           {8, 8, 3}, {8, 8, 2, 3}, {8, 8, 1, 1, 2}, {8, 8, 0}, {8, 8, 4, 0}, {8, 8, 0, kHuge, kHuge}}) {
    std::size_t blocks = 1;
    // The zero stands before the huge dimensions in the last shape, so the product is 0 by the
    // time they are multiplied in and cannot overflow.
    for (std::size_t i = 2; i < dims.size(); ++i) blocks *= static_cast<std::size_t>(dims[i]);
    // Each block is the one before it plus 13, so index 0 holds -100 in block 0 and -87 in block
    // 1. Blocks that are swapped, repeated or skipped therefore give other results.
    const auto in =
        stackValues(blocks, [](std::size_t b, int k) { return (k * 7.0 + 13.0 * static_cast<double>(b)) - 100; });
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
    // The same input array goes to both plug-ins with no reset between, which is why two creations
    // are expected below. The 8x8 table applies to every block of the stack.
    expectStack(call(Plugin::Idct, 1, {a, q}), dims, inverse, "IDCT " + what);
    EXPECT_EQ(standin::createdCount(), 2) << what;
    EXPECT_TRUE(standin::reports().empty()) << what;
    standin::reset();
  }
}

TEST_F(GatewayTest, StacksOfOtherClassesAreTakenAsTheirDoubleValues) {
  const std::vector<mwSize> dims = {8, 8, 5};
  // Whole numbers from -150 to 289, so they fit int16 without loss and many lie outside the 8-bit
  // range.
  const auto in = stackValues(5, [](std::size_t b, int k) { return (k * 5.0 + 31.0 * static_cast<double>(b)) - 150; });
  std::vector<Values> forward;
  for (const Values &v : in) forward.push_back(modelFdct(v));
  mxArray *a = standin::makeArray(ofClass(mxINT16_CLASS, dims));
  for (std::size_t b = 0; b < in.size(); ++b)
    for (std::size_t k = 0; k < 64; ++k) {
      // Element k of block b lies at byte 2 * (64 * b + k), so block 1 starts at byte 128. A
      // plug-in that stepped through the stack by the width of a double would read the wrong
      // blocks.
      const auto x = static_cast<std::int16_t>(in[b][k]);
      std::memcpy(standin::bytes(a) + 2 * (64 * b + k), &x, 2);
    }
  expectStack(call(Plugin::Dct, 1, {a}), dims, forward, "int16 stack");
}

// An 8x8xNxK stack with an 8x8xK table: channel k, blocks k*N .. k*N + N - 1, takes page
// k, of any class, as the codec plug-ins take their tables.
TEST_F(GatewayTest, IdctTakesATablePageForEachChannelOfAStack) {
  // The stack is 8x8 x blocks x channels and the table 8x8 x channels. Here blocks counts those of
  // one channel, not of the whole stack.
  struct PagesCase {
    mwSize blocks, channels;
    mxClassID tableClass;
  };
  for (const PagesCase &c :
       {PagesCase{3, 2, mxDOUBLE_CLASS}, PagesCase{1, 3, mxDOUBLE_CLASS}, PagesCase{2, 4, mxUINT8_CLASS},
        PagesCase{2, 3, mxINT16_CLASS}, PagesCase{0, 3, mxUINT8_CLASS}}) {
    const auto perChannel = static_cast<std::size_t>(c.blocks), channels = static_cast<std::size_t>(c.channels);
    const std::size_t blocks = perChannel * channels;
    const std::string what = "8x8x" + std::to_string(perChannel) + "x" + std::to_string(channels) +
                             " stack, table of class " + std::to_string(c.tableClass);
    const auto in =
        stackValues(blocks, [](std::size_t b, int k) { return (k * 5.0 + 17.0 * static_cast<double>(b)) - 90; });
    // Entries from 1 to 7, exact in each table class used here. Every page is shifted by 3 from
    // the last, so pages 0 to 3 start with 1, 4, 7 and 3, and a wrong page shows in the result.
    const auto pages = stackValues(channels, [](std::size_t p, int k) {
      return 1.0 + static_cast<double>((static_cast<std::size_t>(k) + 3 * p) % 7);
    });
    std::vector<Values> expected;
    // Whole division maps a block to its channel: with 2 blocks in each of 4 channels, block 5
    // takes page 2. In the case with no blocks the loop never runs, so nothing is divided by 0.
    for (std::size_t b = 0; b < blocks; ++b) expected.push_back(modelIdct(in[b], pages[b / perChannel]));
    mxArray *a = standin::makeArray(ofDims({8, 8, c.blocks, c.channels}));
    fillStack(a, in);
    mxArray *q = standin::makeArray(ofClass(c.tableClass, {8, 8, c.channels}));
    for (std::size_t p = 0; p < pages.size(); ++p)
      for (std::size_t k = 0; k < 64; ++k) {
        // Goes through int16 for both integer classes, which loses nothing because the entries are
        // small whole numbers.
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
  const std::pair<OutputFault, const char *> faults[] = {{OutputFault::Empty, "empty"},
                                                         {OutputFault::Single, "single"},
                                                         {OutputFault::Complex, "complex"},
                                                         {OutputFault::TwoDimensional, "8x8 for a stack"},
                                                         {OutputFault::FewerElements, "fewer elements"},
                                                         {OutputFault::NoData, "no data"}};
  for (const auto &[fault, faultName] : faults) {
    // Both plug-ins get a stack of three blocks rather than one, since an 8x8 output would be
    // correct for a single block and the fault of too few dimensions could not show.
    for (Plugin p : {Plugin::Dct, Plugin::Idct}) {
      const std::string what = std::string(name(p)) + ", output " + faultName;
      standin::setOutputFault(fault);
      std::vector<const mxArray *> args = make({ofDims({8, 8, 3}), kDouble8x8});
      // DCT takes just the stack; with the table left in, it would refuse the input count before
      // asking for an output.
      if (p == Plugin::Dct) args.pop_back();
      EXPECT_EQ(call(p, 1, args), nullptr) << what;
      expectRefused(name(p), kBadOutput, what);
      // The faulty array still counts as created, unlike in the refusals above, where the plug-in
      // stops before it has one. The test ends here if the count is wrong, because the next step
      // examines the last array created.
      ASSERT_EQ(standin::createdCount(), 1) << what;
      // Where the faulty array has no data there is nothing to compare. Otherwise its bytes must
      // still be the host's fill pattern over the 1536 bytes of three blocks of doubles, so a
      // plug-in that wrote first and refused afterwards fails.
      if (const unsigned char *data = standin::bytes(standin::lastCreated())) {
        const std::vector<unsigned char> untouched(3 * 64 * sizeof(double), standin::kFill);
        EXPECT_EQ(std::memcmp(data, untouched.data(), untouched.size()), 0) << what << ": written";
      }
      standin::reset();
    }
  }
}

}  // namespace
}  // namespace blockdct::testing
