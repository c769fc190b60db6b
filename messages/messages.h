// What every front end tells its users: the sentences that refuse a call, for the MEX
// plug-ins (plugin_refusals.def, with each one's error identifier) and for the Python
// extension (python_refusals.def), stated once in those files and made C++ constants here.
// This layer sits between the library and the front ends: it knows neither, and no host.
// To change what a user is told, change the .def file.
#pragma once

#include <cstring>

namespace blockdct::messages {

// The sentences of the MEX plug-ins (DCT, IDCT, blockdct_encode, blockdct_decode): kOneOutput, ...
namespace mex {
#define BLOCKDCT_REFUSAL(name, mnemonic, sentence) inline constexpr char k##name[] = sentence;
#include "plugin_refusals.def"
#undef BLOCKDCT_REFUSAL

// Each sentence's error identifier, which a plug-in reports as blockdct:<plug-in>:<mnemonic>
// (blockdct:DCT:nargin): one mnemonic for each rule, the same in every plug-in.
struct Refusal {
  const char *sentence;
  const char *mnemonic;
};
inline constexpr Refusal kRefusals[] = {
#define BLOCKDCT_REFUSAL(name, mnemonic, sentence) {k##name, #mnemonic},
#include "plugin_refusals.def"
#undef BLOCKDCT_REFUSAL
};

// The mnemonic of one of the sentences above, or nullptr for any other text.
inline const char *mnemonicOf(const char *sentence) {
  for (const Refusal &r : kRefusals)
    if (std::strcmp(r.sentence, sentence) == 0) return r.mnemonic;
  return nullptr;
}
}  // namespace mex

// The sentences of the Python package, some of them the plug-ins' own: kTableShape, ...
namespace python {
#define BLOCKDCT_PY_REFUSAL(name, sentence) inline constexpr char k##name[] = sentence;
#define BLOCKDCT_PY_PLUGIN_WORDS(name) using mex::k##name;
#include "python_refusals.def"
#undef BLOCKDCT_PY_PLUGIN_WORDS
#undef BLOCKDCT_PY_REFUSAL
}  // namespace python

}  // namespace blockdct::messages
