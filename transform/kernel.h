// The interface of a kernel. A kernel is a namespace blockdct::kernels::<name> that
// defines the four batch transforms below, with the contract of their namesakes in
// block_transform.h: bit for bit the rules of fixed_point.h and butterflies.h, on every
// input, the output either the input itself or not overlapping it, and for the inverse
// also the table itself. The dispatch (dispatch.h) is the only caller.
#pragma once

#include <cstddef>

#define BLOCKDCT_DECLARE_KERNEL(ns)                                                                 \
  namespace blockdct::kernels::ns {                                                                 \
  void fdctBlocks(double *out, const double *in, std::size_t count);                                \
  void idctBlocks(double *out, const double *coef, const double *table, std::size_t count);         \
  void fdctBlocksRowMajor(double *out, const double *in, std::size_t count);                        \
  void idctBlocksRowMajor(double *out, const double *coef, const double *table, std::size_t count); \
  }
