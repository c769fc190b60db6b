// The unit that every transform, kernel and the codec work on: an 8x8 block of values, and
// the tiles of an image's side.
#pragma once

#include <cstddef>

namespace blockdct {

inline constexpr std::size_t kBlockValues = 64;

// The number of 8-sample tiles along `samples` samples: ceil(samples / 8).
inline constexpr std::size_t tilesAlong(std::size_t samples) { return samples / 8 + (samples % 8 != 0); }

}  // namespace blockdct
