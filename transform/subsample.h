// Chroma subsampling for images of three planes (Y, Cb, Cr): planes 1 and 2 are carried at
// half the width (horizontal, "4:2:2") or at half the width and half the height (both,
// "4:2:0"); plane 0 never is. Each plane is padded to its own block grid and coded as
// encodeImage and decodeImage code a plane, with its own table.
//
// Downsampling: chroma sample (i, j) is the mean of its group of image samples, rounded
// half up in integers:
//   horizontal: a = (i, 2j), b = (i, 2j + 1)                          -> (a + b + 1) >> 1
//   both:       a = (2i, 2j), b = (2i, 2j + 1), c = (2i + 1, 2j),
//               d = (2i + 1, 2j + 1)                                   -> (a + b + c + d + 2) >> 2
// where a column or row beyond the image's last repeats the last one.
// Upsampling: each chroma sample is repeated into its group, and the plane so doubled is
// cropped to the image.
//
// Both walk a chroma plane a piece at a time through a small fixed scratch: 8 rows and up to
// 32 blocks along them, or 8 columns and up to 32 blocks down them where the image's row
// step is the smaller (a column-major image). They allocate nothing and are reentrant.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codec.h"

namespace blockdct {

enum class Subsampling { none, horizontal, both };  // "4:4:4", "4:2:2", "4:2:0"

struct PlaneSize {
  std::size_t height, width;
};

// The size of plane `plane` of a height x width image: the image's own for plane 0 and for
// Subsampling::none; height x ceil(width / 2) for horizontal and ceil(height / 2) x
// ceil(width / 2) for both.
PlaneSize subsampledPlane(std::size_t height, std::size_t width, Subsampling s, std::size_t plane);

// Encodes plane p of `image` (downsampled first for p > 0 unless s is none) into coef[p],
// laid out by stacks[p] for the plane of subsampledPlane(height, width, s, p). With
// horizontal or both, layout.channels is 3; with none it is 1 to 3 and only that many
// stacks are written. `tables` holds `tableCount` tables of 64 doubles in Block order: one
// for every plane, or one per plane (tableCount == layout.channels).
void encodeSubsampled(std::int16_t *const coef[3], const StackLayout stacks[3], const std::uint8_t *image,
                      const ImageLayout &layout, Subsampling s, const double *tables, std::size_t tableCount);

// The inverse: each plane decoded at its own size from coef[p] (as decodeImage decodes
// it), the chroma planes upsampled and cropped into planes 1 and 2 of `image`.
void decodeSubsampled(std::uint8_t *image, const ImageLayout &layout, const std::int16_t *const coef[3],
                      const StackLayout stacks[3], Subsampling s, const double *tables, std::size_t tableCount);

}  // namespace blockdct
