// Loads DCT.mexw64 and IDCT.mexw64 as a Windows host does: LoadLibrary, then mexFunction
// by name, which must be the only export. Each then takes a block, a stack and a refusal,
// with the stand-in host's arrays. Run from the folder that holds the plug-ins.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "block_transform.h"
#include "standin_host.h"

namespace {

using MexFunction = void (*)(int, mxArray *[], int, const mxArray *[]);

int failures = 0, passes = 0;

void check(bool ok, const std::string &what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAILED", what.c_str());
  ++(ok ? passes : failures);
}

// The names in the module's export directory.
std::vector<std::string> exportedNames(HMODULE module) {
  const auto *base = reinterpret_cast<const unsigned char *>(module);
  const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
  const auto *nt = reinterpret_cast<const IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY &dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  std::vector<std::string> names;
  if (dir.Size == 0) return names;
  const auto *exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY *>(base + dir.VirtualAddress);
  const auto *nameRvas = reinterpret_cast<const DWORD *>(base + exports->AddressOfNames);
  for (DWORD i = 0; i < exports->NumberOfNames; ++i)
    names.emplace_back(reinterpret_cast<const char *>(base + nameRvas[i]));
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

bool sameValues(const mxArray *a, const std::vector<double> &expected) {
  return a && mxGetNumberOfElements(a) == expected.size() &&
         std::memcmp(mxGetPr(a), expected.data(), expected.size() * sizeof(double)) == 0;
}

void testPlugin(const char *file, bool inverse) {
  const std::string name(file);
  HMODULE module = LoadLibraryA(file);
  check(module != nullptr, name + " loads");
  if (!module) return;
  const std::vector<std::string> names = exportedNames(module);
  check(names == std::vector<std::string>{"mexFunction"}, name + " exports mexFunction only");
  // Cast through the generic function type, as GetProcAddress's callers must.
  const auto entry = reinterpret_cast<MexFunction>(reinterpret_cast<void (*)()>(GetProcAddress(module, "mexFunction")));
  check(entry != nullptr, name + " has mexFunction");
  if (!entry) return;

  const mxArray *table = doubleArray({8, 8}, [](std::size_t k) { return 1.0 + static_cast<double>(k % 7); });
  for (const std::vector<mwSize> &dims : {std::vector<mwSize>{8, 8}, std::vector<mwSize>{8, 8, 3}}) {
    const mxArray *in = doubleArray(dims, [](std::size_t i) { return static_cast<double>(i % 97) * 3.0 - 140.0; });
    const std::size_t blocks = mxGetNumberOfElements(in) / 64;
    std::vector<double> expected(mxGetNumberOfElements(in));
    for (std::size_t b = 0; b < blocks; ++b) {
      if (inverse)
        blockdct::idctBlock(&expected[64 * b], mxGetPr(in) + 64 * b, mxGetPr(table));
      else
        blockdct::fdctBlock(&expected[64 * b], mxGetPr(in) + 64 * b);
    }
    mxArray *out[1] = {nullptr};
    const mxArray *args[2] = {in, table};
    entry(1, out, inverse ? 2 : 1, args);
    check(standin::reports().empty() && sameValues(out[0], expected),
          name + " on " + std::to_string(blocks) + " block(s)");
  }

  mxArray *out[1] = {nullptr};
  entry(1, out, 0, nullptr);
  const char *expected = inverse ? "Two input arguments allowed." : "Only one input argument allowed.";
  check(out[0] == nullptr && standin::reports() == std::vector<std::string>{expected}, name + " refuses no input");
  standin::reset();
  FreeLibrary(module);
}

}  // namespace

int main() {
  testPlugin("DCT.mexw64", false);
  testPlugin("IDCT.mexw64", true);
  std::printf("%d passed, %d failed\n", passes, failures);
  return failures == 0 && passes > 0 ? 0 : 1;
}
