// Huge pages for the large outputs the extension makes: a fresh output of many MiB is
// faulted in 4 KiB at a time otherwise, which costs as much as the transform of its blocks.
#pragma once

#include <pybind11/numpy.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace blockdct::python {

// Asks the system to back the whole 2 MiB pages inside [data, data + bytes) with huge pages
// (Linux's transparent huge pages, where they are enabled or left to madvise); nothing
// elsewhere, or where the system refuses. Call it before the memory is first written.
inline void adviseHugePages(void *data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t kHuge = std::uintptr_t{1} << 21;
  if (bytes < 2 * kHuge) return;
  const auto start = (reinterpret_cast<std::uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kHuge - 1);
  if (end > start) madvise(reinterpret_cast<void *>(start), end - start, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

// A fresh C-contiguous array of `shape`, to be written by the caller. One of 4 MiB or more
// starts on a 2 MiB boundary inside a byte array that NumPy owns (its base) and is advised
// to huge pages whole, where a plain allocation would begin mid-page and leave its first
// and last pages, half of a 4 MiB output, to 4 KiB faults.
template <class T>
pybind11::array_t<T> freshOutput(const std::vector<pybind11::ssize_t> &shape) {
  namespace py = pybind11;
  constexpr std::size_t kHuge = std::size_t{1} << 21;
  std::size_t bytes = sizeof(T);
  for (const py::ssize_t n : shape) bytes *= static_cast<std::size_t>(n);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (bytes >= 2 * kHuge) {
    py::array_t<std::uint8_t> room(static_cast<py::ssize_t>(bytes + kHuge - 1));
    const auto at = reinterpret_cast<std::uintptr_t>(room.mutable_data());
    void *start = room.mutable_data() + ((kHuge - at % kHuge) % kHuge);
    adviseHugePages(start, bytes);
    return py::array_t<T>(shape, static_cast<T *>(start), room);
  }
#endif
  return py::array_t<T>(shape);
}

}  // namespace blockdct::python
