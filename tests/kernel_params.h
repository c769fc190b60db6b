// Every kernel as a test parameter, built or not, runnable here or not: a suite
// parameterised over kKernels has an instance per kernel, named after it, and each
// instance that cannot run says why and is skipped, so that ctest lists what did not run.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "dispatch.h"

namespace blockdct::kernels {

// A kernel parameter prints as its name (null, the public entry points, as "entry points"),
// so that the test names that ctest lists stay the same from run to run.
inline void PrintTo(const Kernel *kernel, std::ostream *os) { *os << (kernel ? kernel->name : "entry points"); }

}  // namespace blockdct::kernels

namespace blockdct::testing {

// Why the kernel cannot run here, or "" when it can.
inline std::string whyNotRun(const kernels::Kernel &kernel) {
  const std::string name = kernel.name;
  if (kernel.runs == nullptr) return "this build leaves out the " + name + " kernel: it is not run here";
  if (!kernel.runs()) return "this processor lacks the instructions of the " + name + " kernel: it is not run here";
  return "";
}

inline std::string kernelParamName(const ::testing::TestParamInfo<const kernels::Kernel *> &info) {
  return info.param->name;
}

// Each kernel of kKernels, named after it.
#define BLOCKDCT_INSTANTIATE_FOR_EVERY_KERNEL(suite)                                           \
  INSTANTIATE_TEST_SUITE_P(Kernels, suite, ::testing::ValuesIn(::blockdct::kernels::kKernels), \
                           ::blockdct::testing::kernelParamName)

// In a test body or SetUp: skip, with the reason, when the kernel cannot run here.
#define BLOCKDCT_SKIP_UNLESS_RUNS(kernel)                                    \
  do {                                                                       \
    const std::string blockdct_why = ::blockdct::testing::whyNotRun(kernel); \
    if (!blockdct_why.empty()) GTEST_SKIP() << blockdct_why;                 \
  } while (false)

}  // namespace blockdct::testing
