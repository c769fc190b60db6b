// The two kinds of run through a block in storage order: a contiguous run is one host
// column, top to bottom; a strided run is one host row, left to right.
#pragma once

#include <cstddef>

#include "butterflies.h"

namespace blockdct {

struct RunPlace {
  std::size_t first, step;
};

constexpr RunPlace contiguous(int u) { return {8 * static_cast<std::size_t>(u), 1}; }
constexpr RunPlace strided(int p) { return {static_cast<std::size_t>(p), 8}; }

template <class T>
constexpr Run<T> loadRun(const T *block, RunPlace at) {
  Run<T> run;
  BLOCKDCT_UNROLL for (std::size_t j = 0; j < 8; ++j) run[j] = block[at.first + j * at.step];
  return run;
}

template <class T>
constexpr void storeRun(T *block, RunPlace at, const Run<T> &run) {
  BLOCKDCT_UNROLL for (std::size_t j = 0; j < 8; ++j) block[at.first + j * at.step] = run[j];
}

}  // namespace blockdct
