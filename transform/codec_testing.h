// The codec's entry points on a kernel of the caller's choosing: the seam through which the
// tests run every kernel's codec path, each against the model. codec.h's entry points call
// these with the best kernel. Internal: no public header includes this one, and it is not
// part of the interface that a C++ user builds against.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codec.h"

namespace blockdct {

namespace kernels {
struct Kernel;
}

// encodeImage and decodeImage of codec.h on `kernel`, which must be available (dispatch.h).
void encodeImage(const kernels::Kernel &kernel, std::int16_t *coef, const StackLayout &stack,
                 const std::uint8_t *image, const ImageLayout &layout, const double *tables, std::size_t tableCount);
void decodeImage(const kernels::Kernel &kernel, std::uint8_t *image, const ImageLayout &layout,
                 const std::int16_t *coef, const StackLayout &stack, const double *tables, std::size_t tableCount);
void decodeImage(const kernels::Kernel &kernel, std::uint8_t *image, const ImageLayout &layout, const double *coef,
                 const StackLayout &stack, const double *tables, std::size_t tableCount);

}  // namespace blockdct
