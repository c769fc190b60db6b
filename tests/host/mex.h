// The stand-in host's MEX interface: the array and reporting operations that the
// gateways use, with the names and argument lists of the host interface. Arrays live in
// the stand-in host (standin_host.h); its reports record the message and the identifier
// and return.
//
// Built with STANDIN_INT_MWSIZE, it has the 32-bit interface of Scilab's MEX layer and of
// MATLAB's -compatibleArrayDims mode: mwSize and mxLogical are int, mxGetDimensions is not
// const, and mxCreateUninitNumericArray takes size_t dimensions, as Scilab declares it.
#pragma once

#include <cstddef>

#if STANDIN_INT_MWSIZE
typedef int mwSize;
typedef int mxLogical;
#define STANDIN_DIMS_CONST
typedef std::size_t standinUninitDim;
#else
typedef std::size_t mwSize;
typedef bool mxLogical;
#define STANDIN_DIMS_CONST const
typedef mwSize standinUninitDim;
#endif

typedef enum {
  mxUNKNOWN_CLASS,
  mxCELL_CLASS,
  mxSTRUCT_CLASS,
  mxLOGICAL_CLASS,
  mxCHAR_CLASS,
  mxVOID_CLASS,
  mxDOUBLE_CLASS,
  mxSINGLE_CLASS,
  mxINT8_CLASS,
  mxUINT8_CLASS,
  mxINT16_CLASS,
  mxUINT16_CLASS,
  mxINT32_CLASS,
  mxUINT32_CLASS,
  mxINT64_CLASS,
  mxUINT64_CLASS,
  mxFUNCTION_CLASS
} mxClassID;

typedef enum { mxREAL, mxCOMPLEX } mxComplexity;

struct mxArray;

// On Windows a plug-in is a DLL whose one export is mexFunction, as the host's own
// header declares it.
#if defined(_WIN32)
#define MEXFUNCTION_LINKAGE __declspec(dllexport)
#else
#define MEXFUNCTION_LINKAGE
#endif

extern "C" {
MEXFUNCTION_LINKAGE void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);

mxArray *mxCreateNumericArray(mwSize ndim, const mwSize *dims, mxClassID classid, mxComplexity complexity);
mxArray *mxCreateUninitNumericArray(standinUninitDim ndim, STANDIN_DIMS_CONST standinUninitDim *dims,
                                    mxClassID classid, mxComplexity complexity);
void mxDestroyArray(mxArray *a);

mwSize mxGetM(const mxArray *a);
mwSize mxGetN(const mxArray *a);
mwSize mxGetNumberOfDimensions(const mxArray *a);
STANDIN_DIMS_CONST mwSize *mxGetDimensions(const mxArray *a);
mwSize mxGetNumberOfElements(const mxArray *a);

mxClassID mxGetClassID(const mxArray *a);
bool mxIsNumeric(const mxArray *a);
bool mxIsLogical(const mxArray *a);
bool mxIsComplex(const mxArray *a);
bool mxIsSparse(const mxArray *a);

double *mxGetPr(const mxArray *a);
#if MX_HAS_INTERLEAVED_COMPLEX
double *mxGetDoubles(const mxArray *a);
#endif
void *mxGetData(const mxArray *a);
mxLogical *mxGetLogicals(const mxArray *a);

// Cells hold arrays that the cell owns; an element never set is null, as in the hosts.
mxArray *mxCreateCellMatrix(mwSize m, mwSize n);
mxArray *mxGetCell(const mxArray *a, mwSize index);
void mxSetCell(mxArray *a, mwSize index, mxArray *value);
// A char array's text into buf (at most length - 1 characters and a terminating zero): 0,
// or 1 when the array is not char or its text does not fit.
int mxGetString(const mxArray *a, char *buf, mwSize length);

void mexErrMsgTxt(const char *message);
// The message is `format` with its arguments, as printf writes them.
void mexErrMsgIdAndTxt(const char *identifier, const char *format, ...);
}
