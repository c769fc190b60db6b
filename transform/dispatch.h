// The kernels that compute the transforms, and the run-time choice among them. Every
// kernel gives the same bits on every input; the public entry points of block_transform.h
// take the last kernel of kKernels that the build includes and the processor can run,
// chosen once.
//
// To add a kernel for another instruction set: write kernels_<isa>.cpp, which defines the
// table `const Kernel <isa>` (kernel.h) on a lane type of its own (lane.h), with the
// instruction set switched on for its functions alone (as kernels_avx2.cpp does), and add
// its name to the two lines below. No build needs to know of it.
#pragma once

#include "kernel.h"

namespace blockdct::kernels {

extern const Kernel portable, avx2, avx512;

// Every kernel, built or not, from the least preferred to the most.
inline const Kernel *const kKernels[] = {&portable, &avx2, &avx512};

// True when the build includes the kernel and this processor can run it.
bool available(const Kernel &kernel);

// The kernel that the public entry points take on this processor: chosen on first use,
// once, whatever the number of threads.
const Kernel &best();

}  // namespace blockdct::kernels
