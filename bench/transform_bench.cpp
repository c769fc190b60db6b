// Nanoseconds per block of the transforms, single and batched (on Blocks and on row-major
// blocks), beside the floors (memcpy of the same bytes, and a copy with streaming stores),
// the portable kernel and a straightforward double-precision DCT; then the codec layer.
// After the run it prints the ratios to the floors and whether each target is met.
#include <benchmark/benchmark.h>

#include <cmath>
#include <emmintrin.h>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "block_transform.h"
#include "codec.h"
#include "dispatch.h"

namespace {

using blockdct::kBlockValues;
namespace kernels = blockdct::kernels;

constexpr std::size_t kSizes[] = {1024, 262144};

enum class Workload { Fdct, IdctSparse, IdctDense };

// Input stacks per workload and size, made once.
struct Data {
  std::vector<double> in, out, table;
};

Data &data(Workload w, std::size_t blocks) {
  static std::map<std::pair<int, std::size_t>, Data> cache;
  Data &d = cache[{static_cast<int>(w), blocks}];
  if (!d.in.empty()) return d;
  std::mt19937 rng(static_cast<unsigned>(blocks) + static_cast<unsigned>(w));
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  d.in.resize(blocks * kBlockValues);
  d.out.resize(blocks * kBlockValues);
  d.table.assign(kBlockValues, 1.0);
  for (std::size_t b = 0; b < blocks; ++b) {
    double *block = &d.in[b * kBlockValues];
    switch (w) {
      case Workload::Fdct:
        for (std::size_t k = 0; k < kBlockValues; ++k) block[k] = uniform(-128, 127);
        break;
      case Workload::IdctSparse:
        // As a codec leaves them: a DC term and a few small low-frequency terms.
        block[0] = uniform(-64, 64);
        for (int n = uniform(0, 4); n > 0; --n) block[uniform(0, 2) + 8 * uniform(0, 2)] = uniform(-8, 8);
        break;
      case Workload::IdctDense:
        for (std::size_t k = 0; k < kBlockValues; ++k) block[k] = uniform(-60, 60);
        break;
    }
  }
  for (std::size_t k = 0; k < kBlockValues; ++k) d.table[k] = 1 + static_cast<double>(k % 8);
  return d;
}

// The orthonormal DCT-II matrix times sqrt(8), so that T * X * T' is 8 times the 2-D DCT.
struct Matrix8 {
  double m[8][8];
  Matrix8() {
    const double pi = std::acos(-1.0);
    for (int f = 0; f < 8; ++f)
      for (int x = 0; x < 8; ++x) m[f][x] = (f == 0 ? 1.0 : std::sqrt(2.0)) * std::cos((2 * x + 1) * f * pi / 16);
  }
};
const Matrix8 kT;

// What a user would write instead: a separable double-precision DCT, one block at a time.
void doubleDct(double *out, const double *in, bool inverse) {
  double tmp[64];
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) {
      double s = 0;
      for (int i = 0; i < 8; ++i) s += (inverse ? kT.m[i][r] : kT.m[r][i]) * in[i + 8 * c];
      tmp[r + 8 * c] = s;
    }
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) {
      double s = 0;
      for (int i = 0; i < 8; ++i) s += tmp[r + 8 * i] * (inverse ? kT.m[i][c] : kT.m[c][i]);
      out[r + 8 * c] = inverse ? std::round(s / 64) : std::round(s / 8);
    }
}

enum class Variant { Memcpy, Single, Batch, RowMajor, Portable, Double, Stream };

// The floor of a transform whose output goes past the caches: the same bytes copied with
// streaming stores (SSE2, which every x86-64 processor has).
void streamCopy(double *out, const double *in, std::size_t n) {
  for (std::size_t i = 0; i < n; i += 2) _mm_stream_pd(out + i, _mm_loadu_pd(in + i));
  _mm_sfence();
}

void run(benchmark::State &state, Workload w, Variant v) {
  const auto blocks = static_cast<std::size_t>(state.range(0));
  Data &d = data(w, blocks);
  const bool forward = w == Workload::Fdct;
  for (auto _ : state) {
    double *out = d.out.data();
    const double *in = d.in.data();
    switch (v) {
      case Variant::Memcpy: std::memcpy(out, in, blocks * sizeof(blockdct::Block)); break;
      case Variant::Single:
        for (std::size_t b = 0; b < blocks; ++b)
          forward ? blockdct::fdctBlock(out + 64 * b, in + 64 * b)
                  : blockdct::idctBlock(out + 64 * b, in + 64 * b, d.table.data());
        break;
      case Variant::Batch:
        forward ? blockdct::fdctBlocks(out, in, blocks) : blockdct::idctBlocks(out, in, d.table.data(), blocks);
        break;
      case Variant::RowMajor:
        forward ? blockdct::fdctBlocksRowMajor(out, in, blocks)
                : blockdct::idctBlocksRowMajor(out, in, d.table.data(), blocks);
        break;
      case Variant::Portable:
        forward ? kernels::portable.fdctBlocks(out, in, blocks)
                : kernels::portable.idctBlocks(out, in, d.table.data(), blocks);
        break;
      case Variant::Stream: streamCopy(out, in, blocks * kBlockValues); break;
      case Variant::Double:
        for (std::size_t b = 0; b < blocks; ++b) doubleDct(out + 64 * b, in + 64 * b, !forward);
        break;
    }
    benchmark::ClobberMemory();
  }
  state.counters["ns_per_block"] = benchmark::Counter(
      static_cast<double>(blocks), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

const char *workloadName(Workload w) {
  return w == Workload::Fdct ? "fdct" : w == Workload::IdctSparse ? "idct_sparse" : "idct_dense";
}
const char *variantName(Variant v) {
  const char *names[] = {"memcpy", "single", "batch", "row_major", "portable", "double", "stream"};
  return names[static_cast<int>(v)];
}

// Collects the fastest repetition's ns per block by benchmark name, for the summary, and
// shows the medians.
class Collector : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> nsPerBlock;
  void ReportRuns(const std::vector<Run> &runs) override {
    std::vector<Run> medians;
    for (const Run &r : runs) {
      if (r.run_type == Run::RT_Aggregate) {
        if (r.aggregate_name == "median") medians.push_back(r);
        continue;
      }
      const auto it = r.counters.find("ns_per_block");
      const std::string name = r.run_name.function_name + "/" + r.run_name.args;
      const double ns = it->second.value * 1e9;
      if (!nsPerBlock.count(name) || ns < nsPerBlock[name]) nsPerBlock[name] = ns;
    }
    ConsoleReporter::ReportRuns(medians);
  }
};

std::string key(Workload w, Variant v, std::size_t blocks) {
  return std::string(workloadName(w)) + "/" + variantName(v) + "/" + std::to_string(blocks);
}

// The codec layer on a 2048 x 2048 image, in both hosts' layouts: 8-bit samples to int16
// coefficients and back.
constexpr std::size_t kCodecSide = 2048;
const char *const kCodecNames[] = {"codec/encode/column_major", "codec/encode/row_major", "codec/decode/column_major",
                                   "codec/decode/row_major"};

void runCodec(benchmark::State &state, bool encode, bool columnMajor) {
  static std::vector<std::uint8_t> image;
  static std::vector<std::int16_t> coef;
  const double *table = data(Workload::Fdct, 1024).table.data();
  if (image.empty()) {
    std::mt19937 rng(5);
    image.resize(kCodecSide * kCodecSide);
    for (auto &v : image) v = static_cast<std::uint8_t>(rng() & 255);
    coef.resize(image.size());
  }
  const blockdct::ImageLayout layout = columnMajor ? blockdct::columnMajorImage(kCodecSide, kCodecSide, 1)
                                                   : blockdct::rowMajorImage(kCodecSide, kCodecSide, 1);
  const blockdct::StackLayout stack = columnMajor ? blockdct::columnMajorStack(kCodecSide, kCodecSide)
                                                  : blockdct::rowMajorStack(kCodecSide, kCodecSide, 1);
  blockdct::encodeImage(coef.data(), stack, image.data(), layout, table, 1);
  std::vector<std::uint8_t> back(image.size());
  for (auto _ : state) {
    if (encode)
      blockdct::encodeImage(coef.data(), stack, image.data(), layout, table, 1);
    else
      blockdct::decodeImage(back.data(), layout, coef.data(), stack, table, 1);
    benchmark::ClobberMemory();
  }
  state.counters["ns_per_block"] =
      benchmark::Counter(static_cast<double>(image.size() / 64),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

int main(int argc, char **argv) {
  const Workload workloads[] = {Workload::Fdct, Workload::IdctSparse, Workload::IdctDense};
  const Variant variants[] = {Variant::Memcpy,   Variant::Single, Variant::Batch, Variant::RowMajor,
                              Variant::Portable, Variant::Double, Variant::Stream};
  for (Workload w : workloads)
    for (Variant v : variants)
      for (std::size_t blocks : kSizes)
        benchmark::RegisterBenchmark((std::string(workloadName(w)) + "/" + variantName(v)).c_str(),
                                     [w, v](benchmark::State &s) { run(s, w, v); })
            ->Arg(static_cast<std::int64_t>(blocks))
            ->Unit(benchmark::kMicrosecond)
            ->MinTime(0.1)
            ->Repetitions(5);
  for (int k = 0; k < 4; ++k)
    benchmark::RegisterBenchmark(kCodecNames[k], [k](benchmark::State &s) { runCodec(s, k < 2, k % 2 == 0); })
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.1)
        ->Repetitions(5);
  benchmark::Initialize(&argc, argv);
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);

  std::printf("\nkernel: %s; fastest of 5 repetitions\n", kernels::best().name);
  std::printf("%-12s %8s %7s %7s %7s %7s %9s %8s %7s  %s\n", "workload", "blocks", "memcpy", "stream", "single",
              "batch", "row_major", "portable", "double", "batch, row_major against the target");
  // At image size the floor is the streaming copy, and the target 1.35 of it; in cache it
  // is memcpy, and the target 3.0 of it.
  bool met = true;
  for (Workload w : workloads)
    for (std::size_t blocks : kSizes) {
      double ns[7];
      for (Variant v : variants) ns[static_cast<int>(v)] = collector.nsPerBlock[key(w, v, blocks)];
      const bool large = blocks >= 262144;
      const double floor = large ? ns[6] : ns[0], target = large ? 1.35 : 3.0;
      const double ratio = ns[2] / floor, rowRatio = ns[3] / floor;
      met = met && ratio <= target && rowRatio <= target;
      std::printf("%-12s %8zu %7.1f %7.1f %7.1f %7.1f %9.1f %8.1f %7.1f  %.2f, %.2f of %s (target %.2f: %s)\n",
                  workloadName(w), blocks, ns[0], ns[6], ns[1], ns[2], ns[3], ns[4], ns[5], ratio, rowRatio,
                  large ? "stream" : "memcpy", target, ratio <= target && rowRatio <= target ? "met" : "missed");
    }
  std::printf("(ns per block) targets %s\n", met ? "met" : "MISSED");
  // A megapixel is 15625 blocks of 64 samples.
  std::printf("\ncodec layer, %zu x %zu image (ms per megapixel)\n", kCodecSide, kCodecSide);
  for (const char *name : kCodecNames) {
    const auto it = collector.nsPerBlock.find(std::string(name) + "/");
    if (it != collector.nsPerBlock.end()) std::printf("  %-28s %8.2f\n", name, it->second * 15625 / 1e6);
  }
  return 0;
}
