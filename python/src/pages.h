// Huge pages for the large outputs the extension makes: a fresh output of many MiB is
// faulted in 4 KiB at a time otherwise, which costs as much as the transform of its blocks.
#pragma once

#include <cstddef>
#include <cstdint>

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

}  // namespace blockdct::python
