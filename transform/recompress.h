// Recompression: quantised coefficients decoded with one set of tables and encoded again
// with another, equal bit for bit to decodeImage followed by encodeImage on the whole
// image, but a piece of one block row at a time: each block decoded to its 0..255 samples,
// cropped to the plane, padded again by repeating its last row and column, and encoded.
// They go through a small fixed scratch, allocate nothing and are reentrant.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codec.h"
#include "subsample.h"

namespace blockdct {

// Every plane of `in`, the stack (laid out by inStack) of an image of height x width
// samples in `channels` planes, decoded with tables1 (count1 tables: 1 or `channels`) and
// encoded with tables2 (count2 tables: 1 or `channels`) into `out`, laid out by outStack.
// `out` and `in` must not overlap.
void recompressImage(std::int16_t *out, const StackLayout &outStack, const std::int16_t *in,
                     const StackLayout &inStack, std::size_t height, std::size_t width, std::size_t channels,
                     const double *tables1, std::size_t count1, const double *tables2, std::size_t count2);

// The same for the three stacks of a subsampled image of height x width samples: plane p,
// of the size subsampledPlane(height, width, s, p), from in[p] into out[p], with its own
// table of each set (count1 and count2: 1 or 3).
void recompressSubsampled(std::int16_t *const out[3], const StackLayout outStacks[3], const std::int16_t *const in[3],
                          const StackLayout inStacks[3], std::size_t height, std::size_t width, Subsampling s,
                          const double *tables1, std::size_t count1, const double *tables2, std::size_t count2);

}  // namespace blockdct
