// The unit that every transform, kernel and the codec work on: an 8x8 block of values.
#pragma once

#include <cstddef>

namespace blockdct {

inline constexpr std::size_t kBlockValues = 64;

}  // namespace blockdct
