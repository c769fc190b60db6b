// Scilab's table of the plug-ins' entry points. Scilab loads one library for all of them
// and asks it, by name, to register each MEX function; each gateway is compiled with its
// mexFunction renamed mex_<name>. The names are build_facts.mk's GATEWAYS.
#include <cwchar>

#include "gateway_names.h"
#include "mex.h"

extern "C" {
#include "c_gateway_prototype.h"
#include "addfunction.h"

#define DECLARE_GATEWAY(name) void mex_##name(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);
BLOCKDCT_FOR_EACH_GATEWAY(DECLARE_GATEWAY)
#undef DECLARE_GATEWAY
}

namespace {

// Scilab calls a MEX gateway with its array handles typed as int pointers.
template <void (*gateway)(int, mxArray *[], int, const mxArray *[])>
int scilabGateway(int nlhs, int *plhs[], int nrhs, int *prhs[]) {
  gateway(nlhs, reinterpret_cast<mxArray **>(plhs), nrhs,
          const_cast<const mxArray **>(reinterpret_cast<mxArray **>(prhs)));
  return 0;
}

}  // namespace

extern "C" int libblockdct(wchar_t *name) {
#define REGISTER_GATEWAY(gateway)           \
  if (std::wcscmp(name, L## #gateway) == 0) \
    addMexFunction(L## #gateway, &scilabGateway<mex_##gateway>, L"libblockdct");
  BLOCKDCT_FOR_EACH_GATEWAY(REGISTER_GATEWAY)
#undef REGISTER_GATEWAY
  return 1;
}
