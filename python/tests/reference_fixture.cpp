// reference_fixture FOLDER: writes blocks from the distributions that the reference suite
// checks, plus some whose values every NumPy dtype holds exactly, with the reference
// model's answers, for the Python suite to compare with. Files are raw native doubles,
// 64 per block in column-major order (row r, column c at r + 8c); an inverse
// distribution has one table for each chunk of kChunk blocks. FOLDER/index.txt lists
// them: "forward NAME BLOCKS" or "inverse NAME BLOCKS CHUNK".
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "distributions.h"
#include "reference_transforms.h"

namespace {

// Fills a folder with test data by drawing blocks from seeded distributions, running the reference
// transforms on them and writing inputs and answers as raw files. main walks forward() and then
// inverse(), which join the shared suites with extra distributions built from halfValue,
// floatValue and inline lambdas. Each distribution has a generator of its own, and its index line
// follows once its files are written. With 4096 blocks of 64 doubles, a file of blocks takes 2
// MiB.
constexpr std::size_t kBlocks = 4096;
// Must divide kBlocks: main sizes the tables as 4096 / 512 = 8 and picks one by b / kChunk, so a
// remainder would index past the last table.
constexpr std::size_t kChunk = 512;

using namespace blockdct::testing;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Values that binary16 holds exactly: whole numbers to 2048, eighths, the largest finite
// value, the smallest subnormal and the non-finite values.
double halfValue(Rng &rng) {
  const double values[] = {kNaN, kInf, -kInf, 65504.0, -65504.0, 0x1p-24, -0.0, 0.5, -0.5, 0.875, -0.875, 32768.0};
  if (rng.chance(0.1)) return rng.of(values);
  // Both ranges fit binary16's 11 significant bits: whole numbers up to 2^11, and eighths from -16
  // to 16.
  return rng.chance(0.5) ? rng.integer(-2048, 2048) : rng.integer(-128, 128) / 8.0;
}

// Values that binary32 holds exactly, among them the neighbours of the 32-bit limits.
double floatValue(Rng &rng) {
  const double values[] = {kNaN, kInf,  -kInf, 2147483648.0, -2147483648.0, 2147483520.0, -2147483520.0,
                           1e30, -1e30, 0.99f, -0.99f,       16777216.0,    40000.0,      -0.0};
  if (rng.chance(0.1)) return rng.of(values);
  // Rounding to float and widening again leaves a double that converts to binary32 without loss.
  return static_cast<double>(static_cast<float>(rng.real(-3000, 3000)));
}

// The reference suite's distributions, then values that narrower dtypes hold exactly.
template <std::size_t N>
std::vector<Distribution> withSuites(const Distribution (&suite)[N], std::vector<Distribution> extra) {
  std::vector<Distribution> all(std::begin(suite), std::end(suite));
  all.insert(all.end(), extra.begin(), extra.end());
  return all;
}

// Built on the first call and kept until exit. The entries added here have no table function, as
// main's forward loop draws no tables.
const std::vector<Distribution> &forward() {
  static const std::vector<Distribution> d =
      withSuites(kForward, {
                               {"bool", eachValue([](Rng &r) { return r.chance(0.5) ? 1.0 : 0.0; }), nullptr},
                               {"int16_range", eachValue([](Rng &r) { return r.integer(-32768, 32767); }), nullptr},
                               {"uint16_range", eachValue([](Rng &r) { return r.integer(0, 65535); }), nullptr},
                               {"uint32_range", eachValue([](Rng &r) { return r.integer(0, 4294967295.0); }), nullptr},
                               {"int64_wide", eachValue([](Rng &r) {
                                  // A multiple of 2^40 of at most 2^62 in size needs few
                                  // significant bits, so the double is exact and fits int64. The
                                  // rare case is -2^63, int64's minimum. Shares are 50, 5 and 45
                                  // percent.
                                  return r.chance(0.5)   ? r.integer(-4194304, 4194304) * 1099511627776.0
                                         : r.chance(0.1) ? -9223372036854775808.0
                                                         : r.integer(-5000, 5000);
                                }),
                                nullptr},
                               {"uint64_wide", eachValue([](Rng &r) {
                                  // The largest product is (2^23 - 1) x 2^41 = 2^64 - 2^41. The
                                  // rare case, 2^64 - 2048, is the largest double below 2^64.
                                  return r.chance(0.5)   ? r.integer(0, 8388607) * 2199023255552.0
                                         : r.chance(0.1) ? 18446744073709549568.0
                                                         : r.integer(0, 5000);
                                }),
                                nullptr},
                               {"float16_values", eachValue(halfValue), nullptr},
                               {"float32_values", eachValue(floatValue), nullptr},
                           });
  return d;
}

const std::vector<Distribution> &inverse() {
  static const std::vector<Distribution> d = withSuites(
      kInverse,
      {
          {"bool", eachValue([](Rng &r) { return r.chance(0.3) ? 1.0 : 0.0; }), typicalTable},
          {"int8_range",
           [](Rng &r, double *b) {
             codecLike(r, b);
             // Caps a value at 127, int8's maximum, after codecLike has filled the block: 300
             // becomes 127, while -5 stays.
             for (int k = 0; k < 64; ++k) b[k] = std::fmin(127, b[k]);
           },
           typicalTable},
          {"uint16_range", eachValue([](Rng &r) { return r.chance(0.2) ? r.integer(0, 65535) : 0.0; }), typicalTable},
          {"unsigned_wide", eachValue([](Rng &r) {
             // The second draw happens when the first fails, so the shares are 10 percent wide, 27
             // percent up to 300 and 63 percent zero.
             return r.chance(0.1) ? r.integer(0, 4294967295.0) : r.chance(0.3) ? r.integer(0, 300) : 0.0;
           }),
           typicalTable},
          {"float16_values",
           [](Rng &r, double *b) {
             codecLike(r, b);
             for (int k = 0; k < 64; ++k)
               if (r.chance(0.1)) b[k] = halfValue(r);
           },
           [](Rng &r, double *t) {
             // About a tenth of the entries come from halfValue, so tables here can hold NaN,
             // infinities, zeros and negative numbers.
             for (int k = 0; k < 64; ++k) t[k] = r.chance(0.1) ? halfValue(r) : r.integer(1, 100);
           }},
          {"float32_values",
           [](Rng &r, double *b) {
             codecLike(r, b);
             for (int k = 0; k < 64; ++k)
               if (r.chance(0.1)) b[k] = floatValue(r);
           },
           [](Rng &r, double *t) {
             for (int k = 0; k < 64; ++k) t[k] = r.chance(0.1) ? floatValue(r) : r.integer(1, 100);
           }},
      });
  return d;
}

void write(const std::filesystem::path &file, const std::vector<double> &values) {
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char *>(values.data()),
            static_cast<std::streamsize>(values.size() * sizeof(double)));
  // A failed open leaves the stream in a failed state too, so this one test reports both. main
  // does not catch the exception.
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: reference_fixture FOLDER\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  std::ofstream index(folder / "index.txt");
  // The seed runs on from the forward loop into the inverse one, so a distribution added to
  // forward() changes the data of every inverse distribution.
  unsigned seed = 1;
  for (const Distribution &d : forward()) {
    Rng rng(seed++);
    std::vector<double> in(64 * kBlocks), out(64 * kBlocks);
    for (std::size_t b = 0; b < kBlocks; ++b) {
      d.block(rng, &in[64 * b]);
      reference::fdct(&out[64 * b], &in[64 * b]);
    }
    write(folder / (std::string("forward_") + d.name + "_in.f64"), in);
    write(folder / (std::string("forward_") + d.name + "_out.f64"), out);
    index << "forward " << d.name << ' ' << kBlocks << '\n';
  }
  for (const Distribution &d : inverse()) {
    Rng rng(seed++);
    std::vector<double> coef(64 * kBlocks), tables(64 * (kBlocks / kChunk)), out(64 * kBlocks);
    for (std::size_t b = 0; b < kBlocks; ++b) {
      // The table is drawn before the chunk's first block from the same generator, so swapping
      // these two lines would change the data. Block 512 starts table 1, at index 64.
      if (b % kChunk == 0) d.table(rng, &tables[64 * (b / kChunk)]);
      d.block(rng, &coef[64 * b]);
      reference::idct(&out[64 * b], &coef[64 * b], &tables[64 * (b / kChunk)]);
    }
    write(folder / (std::string("inverse_") + d.name + "_coef.f64"), coef);
    write(folder / (std::string("inverse_") + d.name + "_table.f64"), tables);
    write(folder / (std::string("inverse_") + d.name + "_out.f64"), out);
    index << "inverse " << d.name << ' ' << kBlocks << ' ' << kChunk << '\n';
  }
  // Closing flushes the buffered lines, so the state tested by the return covers them as well.
  index.close();
  return index ? 0 : 1;
}
