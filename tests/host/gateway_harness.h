// What the gateways' tests through the stand-in host share: every plug-in of the build, a
// fixture that calls them by name, the refusals' sentences and identifiers
// (messages/plugin_refusals.def), and arrays of any class, shape and values.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "contracts.h"
#include "gateway_names.h"
#include "standin_host.h"

#define DECLARE_GATEWAY(name) \
  extern "C" void name##_mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);
BLOCKDCT_FOR_EACH_GATEWAY(DECLARE_GATEWAY)
#undef DECLARE_GATEWAY

namespace blockdct::testing {

using standin::ArrayParams;

using Gateway = void (*)(int, mxArray *[], int, const mxArray *[]);
struct Entry {
  const char *name;
  Gateway gateway;
};
// Every plug-in of the build (build_facts.mk's GATEWAYS).
#define GATEWAY_ENTRY(name) {#name, name##_mexFunction},
inline const Entry kGateways[] = {BLOCKDCT_FOR_EACH_GATEWAY(GATEWAY_ENTRY)};
#undef GATEWAY_ENTRY

inline Gateway gatewayNamed(const std::string &name) {
  for (const Entry &e : kGateways)
    if (name == e.name) return e.gateway;
  return nullptr;
}

enum class Plugin { Dct, Idct };

inline const char *name(Plugin p) { return p == Plugin::Dct ? "DCT" : "IDCT"; }

// Every refusal's sentence by its name (kOneInput, kDctShape, ...), and the stand-in host's
// own report, which has no identifier.
#define BLOCKDCT_REFUSAL(name, mnemonic, sentence) using contracts::k##name;
#include "plugin_refusals.def"
#undef BLOCKDCT_REFUSAL
inline constexpr char kOutOfMemory[] = "Out of memory.";

// The one report of a refused call: its sentence, and the identifier that goes with it.
inline void expectRefused(const std::string &plugin, const char *sentence, const std::string &what) {
  EXPECT_EQ(standin::reports(), std::vector<std::string>{sentence}) << what;
  EXPECT_EQ(standin::identifiers(), std::vector<std::string>{contracts::identifierOf(plugin, sentence)}) << what;
}
// The most blocks whose bytes can be addressed, as far as mwSize can count them: a stack of
// that many passes the size checks but cannot be created, and one of its square is too large.
inline constexpr mwSize kHuge = static_cast<mwSize>(
    std::min<std::uintmax_t>(std::numeric_limits<mwSize>::max(), SIZE_MAX / (64 * sizeof(double))));

inline const ArrayParams kDouble8x8{};

inline ArrayParams ofClass(mxClassID id, std::vector<mwSize> dims = {8, 8}) { return {id, std::move(dims)}; }
inline ArrayParams ofDims(std::vector<mwSize> dims) { return {mxDOUBLE_CLASS, std::move(dims)}; }
inline ArrayParams complexOf(ArrayParams params) {
  params.complex = true;
  return params;
}
inline ArrayParams sparseOf(ArrayParams params) {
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

// An input with values: each stored as its class holds it (double, int16 or uint8 here).
struct Input {
  ArrayParams params;
  std::vector<double> values;  // the first values; the rest stay 0
};

inline mxArray *makeInput(const Input &in) {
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

inline const Input kOnes8x8{kDouble8x8, std::vector<double>(64, 1.0)};

inline std::vector<mwSize> dimsOf(const mxArray *a) {
  return std::vector<mwSize>(mxGetDimensions(a), mxGetDimensions(a) + mxGetNumberOfDimensions(a));
}

}  // namespace blockdct::testing
