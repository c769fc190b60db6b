// One call's work on several threads: the workers= argument, and a range of blocks or of
// block rows split into parts, each part on a thread of its own. Every block is computed
// by one thread exactly as one thread alone computes it, so the results do not depend on
// the split.
#pragma once

#include <pybind11/pybind11.h>

#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

namespace blockdct::python {

// Blocks a thread takes at the least: fewer cost less to transform than a thread costs to
// start.
inline constexpr std::size_t kBlocksPerThread = 1024;

// The threads that `workers` asks for: None or 1 one, -1 one per core, n > 0 n. Any other
// value is refused (a TypeError for what is not a whole number, a ValueError for one
// outside these).
std::size_t workerCount(const pybind11::object &workers);

// The parts to split `items` into, for at most `workers` threads that each take `grain`
// items at the least: 1 at the least.
inline std::size_t partsFor(std::size_t workers, std::size_t items, std::size_t grain) {
  const std::size_t most = grain == 0 ? items : items / grain;
  return std::max<std::size_t>(1, std::min(workers, most));
}

// Runs part(k, begin, end) for the parts k = 0 .. parts - 1 of [0, items), of nearly equal
// sizes in order: part 0 on the calling thread and the others on threads of their own,
// and returns once every part is done. A part whose thread cannot be started runs on the
// calling thread. `part` touches no Python object and throws nothing: call it with the
// interpreter's lock released.
template <class Part>
void runParts(std::size_t parts, std::size_t items, const Part &part) {
  const auto begin = [parts, items](std::size_t k) { return items / parts * k + std::min(k, items % parts); };
  std::vector<std::thread> threads;
  try {
    threads.reserve(parts - 1);
    for (std::size_t k = 1; k < parts; ++k)
      threads.emplace_back([&part, &begin, k] { part(k, begin(k), begin(k + 1)); });
  } catch (...) {
    // Too few threads to be had: the rest run here.
  }
  part(0, begin(0), begin(1));
  for (std::size_t k = threads.size() + 1; k < parts; ++k) part(k, begin(k), begin(k + 1));
  for (std::thread &t : threads) t.join();
}

}  // namespace blockdct::python
