// Loads every plug-in, <name>.mexw64 for each of build_facts.mk's GATEWAYS, as a Windows
// host does: LoadLibrary, then mexFunction by name, which must be the only export. Each
// then gives the library's results on the stand-in host's arrays, and refuses a call with
// no input, two outputs and every check of its contract (plugins/contracts.def), each with
// its sentence and identifier. Run from the folder that holds the plug-ins.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "block_transform.h"
#include "codec.h"
#include "contracts.h"
#include "gateway_names.h"
#include "standin_host.h"

namespace {

using MexFunction = void (*)(int, mxArray *[], int, const mxArray *[]);

// Each call of check adds one to exactly one of these, and main turns the two totals into the exit
// status.
int failures = 0, passes = 0;

void check(bool ok, const std::string &what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAILED", what.c_str());
  ++(ok ? passes : failures);
}

// The names in the module's export directory.
std::vector<std::string> exportedNames(HMODULE module) {
  // A loaded module's handle is the address its image is mapped at, so each relative address in
  // the headers becomes a pointer by adding it to base.
  const auto *base = reinterpret_cast<const unsigned char *>(module);
  const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
  const auto *nt = reinterpret_cast<const IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY &dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  std::vector<std::string> names;
  // A module that exports nothing gives an empty list, which fails testPlugin's comparison without
  // reading a directory that isn't there.
  if (dir.Size == 0) return names;
  const auto *exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY *>(base + dir.VirtualAddress);
  const auto *nameRvas = reinterpret_cast<const DWORD *>(base + exports->AddressOfNames);
  for (DWORD i = 0; i < exports->NumberOfNames; ++i)
    names.emplace_back(reinterpret_cast<const char *>(base + nameRvas[i]));
  // A function exported by ordinal alone has no entry in the name table. With two functions and
  // one name, the extra entry here makes the list differ from the single name that testPlugin
  // expects.
  if (exports->NumberOfFunctions != exports->NumberOfNames) names.emplace_back("(unnamed exports)");
  return names;
}

mxArray *doubleArray(std::vector<mwSize> dims, double (*value)(std::size_t)) {
  standin::ArrayParams params;
  params.dims = std::move(dims);
  mxArray *a = standin::makeArray(params);
  double *data = mxGetPr(a);
  for (std::size_t i = 0; i < mxGetNumberOfElements(a); ++i) data[i] = value(i);
  return a;
}

// False for a null array, so a refused call can be passed straight in. The class and the total
// byte count are compared before memcmp, which keeps it within both buffers. Doubles must match
// bit for bit, and the dimensions are not compared, so callers that care check them separately.
bool sameBytes(const mxArray *a, mxClassID id, const void *expected, std::size_t bytes) {
  return a && mxGetClassID(a) == id && mxGetNumberOfElements(a) * standin::elementSize(id) == bytes &&
         std::memcmp(mxGetData(a), expected, bytes) == 0;
}

// One call for one output; true when it reported nothing.
mxArray *callFor1(MexFunction entry, std::vector<const mxArray *> args) {
  mxArray *out[1] = {nullptr};
  entry(1, out, static_cast<int>(args.size()), args.data());
  // The host's error functions record and return instead of leaving the plug-in, so the report
  // list, not out[0] alone, tells whether the call succeeded.
  return standin::reports().empty() ? out[0] : nullptr;
}

// Runs through 1 to 7 and is never zero: k = 6 gives 7 and k = 7 gives 1 again.
double tableEntry(std::size_t k) { return 1.0 + static_cast<double>(k % 7); }

// The expected values come from calling the library block by block in this process, so the plug-in
// is compared with the library and not with stored numbers.
void transformCalls(MexFunction entry, const std::string &name) {
  const bool inverse = name == "IDCT";
  const mxArray *table = doubleArray({8, 8}, tableEntry);
  for (const std::vector<mwSize> &dims : {std::vector<mwSize>{8, 8}, std::vector<mwSize>{8, 8, 3}}) {
    // The samples run from -140 to 148. The period of 97 is not a multiple of 64, so the three
    // blocks differ and a plug-in that mixed them up would fail: the second block starts at 64 * 3
    // - 140 = 52.
    const mxArray *in = doubleArray(dims, [](std::size_t i) { return static_cast<double>(i % 97) * 3.0 - 140.0; });
    const std::size_t blocks = mxGetNumberOfElements(in) / 64;
    std::vector<double> expected(mxGetNumberOfElements(in));
    for (std::size_t b = 0; b < blocks; ++b) {
      if (inverse)
        blockdct::idctBlock(&expected[64 * b], mxGetPr(in) + 64 * b, mxGetPr(table));
      else
        blockdct::fdctBlock(&expected[64 * b], mxGetPr(in) + 64 * b);
    }
    // Only the inverse takes the table as a second input.
    const mxArray *out = inverse ? callFor1(entry, {in, table}) : callFor1(entry, {in});
    check(sameBytes(out, mxDOUBLE_CLASS, expected.data(), expected.size() * sizeof(double)),
          name + " on " + std::to_string(blocks) + " block(s)");
  }
}

// A 13 x 21 x 2 image and its stack, 2 x 3 blocks of 2 planes.
constexpr std::size_t kH = 13, kW = 21, kC = 2, kBlocks = 6;

// A fixed pattern, so that encodeCalls and codecStack get the same pixels from separate calls.
// Pixel 10 is (370 + 2) % 256 = 116.
std::vector<std::uint8_t> codecImage() {
  std::vector<std::uint8_t> image(kH * kW * kC);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>((i * 37 + i / 5) % 256);
  return image;
}

// Neither 13 nor 21 is a multiple of 8, so the blocks at the bottom and right edges are only
// partly covered by the image. The stack holds 64 * 6 * 2 = 768 coefficients.
std::vector<std::int16_t> codecStack(const double *table) {
  const std::vector<std::uint8_t> image = codecImage();
  std::vector<std::int16_t> coef(64 * kBlocks * kC);
  blockdct::encodeImage(coef.data(), blockdct::columnMajorStack(kH, kW), image.data(),
                        blockdct::columnMajorImage(kH, kW, kC), table, 1);
  return coef;
}

// The byte count comes from dims and id, so values must point to at least that many bytes.
mxArray *arrayOf(mxClassID id, std::vector<mwSize> dims, const void *values) {
  standin::ArrayParams params;
  params.classId = id;
  params.dims = std::move(dims);
  mxArray *a = standin::makeArray(params);
  std::memcpy(standin::bytes(a), values, mxGetNumberOfElements(a) * standin::elementSize(id));
  return a;
}

void encodeCalls(MexFunction entry, const std::string &name) {
  const mxArray *table = doubleArray({8, 8}, tableEntry);
  const std::vector<std::uint8_t> image = codecImage();
  const std::vector<std::int16_t> expected = codecStack(mxGetPr(table));
  const mxArray *out = callFor1(entry, {arrayOf(mxUINT8_CLASS, {kH, kW, kC}, image.data()), table});
  // sameBytes comes first because it is false for null, which stops mxGetNumberOfDimensions from
  // being reached without an array. The four dimensions are 8 x 8 x blocks x planes.
  check(sameBytes(out, mxINT16_CLASS, expected.data(), expected.size() * 2) && mxGetNumberOfDimensions(out) == 4,
        name + " on a 13 x 21 x 2 image");
}

void decodeCalls(MexFunction entry, const std::string &name) {
  const mxArray *table = doubleArray({8, 8}, tableEntry);
  const std::vector<std::int16_t> coef = codecStack(mxGetPr(table));
  std::vector<std::uint8_t> expected(kH * kW * kC);
  blockdct::decodeImage(expected.data(), blockdct::columnMajorImage(kH, kW, kC), coef.data(),
                        blockdct::columnMajorStack(kH, kW), mxGetPr(table), 1);
  // The image size is passed as an input because the stack alone does not fix it: 2 x 3 blocks
  // would also hold a 16 x 24 image.
  const double size[3] = {kH, kW, kC};
  const mxArray *out = callFor1(
      entry, {arrayOf(mxINT16_CLASS, {8, 8, kBlocks, kC}, coef.data()), table, arrayOf(mxDOUBLE_CLASS, {1, 3}, size)});
  check(sameBytes(out, mxUINT8_CLASS, expected.data(), expected.size()) && mxGetNumberOfDimensions(out) == 3,
        name + " on a 2 x 3 x 2 stack");
}

// The plug-ins' calls that give results, written out here; a plug-in without them gives a
// result for its contract's valid call.
struct PluginCalls {
  const char *name;
  void (*calls)(MexFunction, const std::string &);
};
const PluginCalls kCalls[] = {
    {"DCT", transformCalls},
    {"IDCT", transformCalls},
    {"blockdct_encode", encodeCalls},
    {"blockdct_decode", decodeCalls},
};

// The contract's valid call, `replaced` (from 1) by `value` when not 0, in the stand-in host.
bool contractCall(const contracts::Plugin &p, std::vector<const mxArray *> *args, int replaced = 0,
                  const char *value = nullptr) {
  std::vector<contracts::Value> inputs;
  std::string error;
  bool ok = contracts::validCall(p, &inputs, &error);
  // Inputs are numbered from 1 and the vector from 0. With replaced at 0, its default, the valid
  // call is left as it is.
  if (ok && replaced >= 1 && replaced <= p.inputs)
    ok = contracts::parseValue(value, &inputs[static_cast<std::size_t>(replaced - 1)], &error);
  // A contract that can't be parsed counts as a failure here, so callers need only skip the call
  // when this returns false.
  if (!ok) check(false, std::string(p.name) + "'s contract: " + error);
  args->clear();
  for (const contracts::Value &v : inputs) args->push_back(contracts::makeValue(v));
  return ok;
}

// A call refused with the refusal's sentence and its identifier, and no output.
void expectRefusal(MexFunction entry, const std::string &name, int nlhs, std::vector<const mxArray *> args,
                   const std::string &refusal, const std::string &what) {
  const std::string sentence = contracts::sentenceOf(refusal);
  // One slot more than nlhs, so that out[0] can be read even when no output is asked for.
  std::vector<mxArray *> out(static_cast<std::size_t>(nlhs) + 1, nullptr);
  entry(nlhs, out.data(), static_cast<int>(args.size()), args.data());
  // The report and identifier lists must each hold exactly one entry, so a plug-in that carried on
  // after its first refusal and reported again would fail.
  check(out[0] == nullptr && standin::createdCount() == 0 &&
            standin::reports() == std::vector<std::string>{sentence} &&
            standin::identifiers() == std::vector<std::string>{contracts::identifierOf(name, sentence)},
        name + " refuses " + what + " as " + contracts::identifierOf(name, sentence));
  // The next call's lists are compared whole, so nothing recorded here may remain.
  standin::reset();
}

// Each step needs the one before it, so a failed step is recorded and ends this plug-in's test,
// while main goes on to the next plug-in.
void testPlugin(const std::string &name) {
  const contracts::Plugin *contract = contracts::pluginNamed(name);
  check(contract != nullptr, name + " has a contract");
  if (!contract) return;
  const std::string file = name + ".mexw64";
  HMODULE module = LoadLibraryA(file.c_str());
  check(module != nullptr, file + " loads");
  if (!module) return;
  const std::vector<std::string> names = exportedNames(module);
  check(names == std::vector<std::string>{"mexFunction"}, file + " exports mexFunction only");
  // Cast through the generic function type, as GetProcAddress's callers must.
  const auto entry =
      reinterpret_cast<MexFunction>(reinterpret_cast<void (*)()>(GetProcAddress(module, "mexFunction")));
  check(entry != nullptr, file + " has mexFunction");
  if (!entry) return;

  const PluginCalls *calls = nullptr;
  for (const PluginCalls &c : kCalls)
    if (name == c.name) calls = &c;
  std::vector<const mxArray *> args;
  if (calls) {
    calls->calls(entry, name);
  } else if (contractCall(*contract, &args)) {
    check(callFor1(entry, args) != nullptr, name + " gives a result for its valid call");
  }
  // expectRefusal demands a created count of zero and a single report, so whatever the successful
  // calls left in the host has to be cleared first.
  standin::reset();
  // The counts, and every check of its contract.
  expectRefusal(entry, name, contract->outputs, {}, contract->countRefusal, "no input");
  // One output more than the contract allows, with inputs that are otherwise valid, so only the
  // output count can cause the refusal.
  if (contractCall(*contract, &args))
    expectRefusal(entry, name, contract->outputs + 1, args, "OneOutput", "two outputs");
  // The arguments are built afresh for each check with one input changed, so a refusal can be
  // traced to that input.
  for (const contracts::Check &c : contracts::kChecks)
    if (name == c.plugin && contractCall(*contract, &args, c.input, c.value))
      expectRefusal(entry, name, contract->outputs, args, c.refusal,
                    "input " + std::to_string(c.input) + " " + c.value);
  // entry points into the module, so it is released only after the last call.
  FreeLibrary(module);
}

}  // namespace

int main() {
// The list macro applies this to each gateway, and # turns the name into a string: DCT becomes
// testPlugin("DCT").
#define TEST_PLUGIN(name) testPlugin(#name);
  BLOCKDCT_FOR_EACH_GATEWAY(TEST_PLUGIN)
#undef TEST_PLUGIN
  std::printf("%d passed, %d failed\n", passes, failures);
  // Requiring a pass makes an empty gateway list fail instead of succeeding with nothing tested.
  return failures == 0 && passes > 0 ? 0 : 1;
}
