// Scilab's table of the plug-ins' entry points. Scilab loads one library for both and
// asks it, by name, to register each MEX function; the two gateways are compiled with
// their mexFunction renamed mex_DCT and mex_IDCT.
#include <cwchar>

#include "mex.h"

extern "C" {
#include "c_gateway_prototype.h"
#include "addfunction.h"

void mex_DCT(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);
void mex_IDCT(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);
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
  if (std::wcscmp(name, L"DCT") == 0) addMexFunction(L"DCT", &scilabGateway<mex_DCT>, L"libblockdct");
  if (std::wcscmp(name, L"IDCT") == 0) addMexFunction(L"IDCT", &scilabGateway<mex_IDCT>, L"libblockdct");
  return 1;
}
