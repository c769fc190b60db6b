// Run-time choice of kernel.
#include "dispatch.h"

namespace blockdct::kernels {

bool available(const Kernel &kernel) { return kernel.runs != nullptr && kernel.runs(); }

namespace {

// The last of the list that can run; the portable kernel always can.
const Kernel &choose() {
  const Kernel *chosen = &portable;
  for (const Kernel *kernel : kKernels)
    if (available(*kernel)) chosen = kernel;
  return *chosen;
}

}  // namespace

// A function-local static is initialised once, on first use, safely among threads.
const Kernel &best() {
  static const Kernel &chosen = choose();
  return chosen;
}

}  // namespace blockdct::kernels
