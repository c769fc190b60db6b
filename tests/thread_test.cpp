// The transforms are reentrant: several threads at once over shared read-only inputs give
// exactly the results of sequential calls.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "block_transform.h"

namespace blockdct {
namespace {

// Computes a sequential baseline with the one-block calls, then has eight threads run both the
// batch and one-block forms over the same input and table, each into buffers of its own. Joining
// comes before any comparison, so the main thread reads finished results.
TEST(Threads, ConcurrentCallsEqualSequentialOnes) {
  constexpr std::size_t kBlocks = 512;
  constexpr int kThreads = 8;
  std::vector<double> in(kBlocks * kBlockValues), table(kBlockValues);
  // Half-integers from -300.5 to 299.5: i = 1 gives 7919 % 601 = 106, hence -194.5.
  for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<double>((i * 7919) % 601) - 300.5;
  // Divisors cycle through 1 to 9, so none is zero.
  for (std::size_t k = 0; k < table.size(); ++k) table[k] = 1 + static_cast<double>(k % 9);

  std::vector<double> forward(in.size()), inverse(in.size());
  for (std::size_t b = 0; b < kBlocks; ++b) {
    fdctBlock(&forward[b * kBlockValues], &in[b * kBlockValues]);
    idctBlock(&inverse[b * kBlockValues], &in[b * kBlockValues], table.data());
  }

  struct Results {
    std::vector<double> batchForward, batchInverse, singleForward, singleInverse;
  };
  // Sized before any thread starts and never resized, so the reference each thread takes to its
  // element stays valid.
  std::vector<Results> results(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      Results &r = results[static_cast<std::size_t>(t)];
      r.batchForward.resize(in.size());
      r.batchInverse.resize(in.size());
      r.singleForward.resize(in.size());
      r.singleInverse.resize(in.size());
      // Each round overwrites the previous one, so the checks below see the fourth.
      for (int round = 0; round < 4; ++round) {
        fdctBlocks(r.batchForward.data(), in.data(), kBlocks);
        idctBlocks(r.batchInverse.data(), in.data(), table.data(), kBlocks);
        for (std::size_t b = 0; b < kBlocks; ++b) {
          fdctBlock(&r.singleForward[b * kBlockValues], &in[b * kBlockValues]);
          idctBlock(&r.singleInverse[b * kBlockValues], &in[b * kBlockValues], table.data());
        }
      }
    });
  for (std::thread &th : threads) th.join();

  for (int t = 0; t < kThreads; ++t) {
    const Results &r = results[static_cast<std::size_t>(t)];
    // Vector equality compares elements with ==, without tolerance, so batch and one-block results
    // must agree exactly.
    EXPECT_EQ(r.batchForward, forward) << "thread " << t;
    EXPECT_EQ(r.batchInverse, inverse) << "thread " << t;
    EXPECT_EQ(r.singleForward, forward) << "thread " << t;
    EXPECT_EQ(r.singleInverse, inverse) << "thread " << t;
  }
}

}  // namespace
}  // namespace blockdct
