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
#include <functional>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "reference_transforms.h"

namespace {

constexpr std::size_t kBlocks = 4096;
constexpr std::size_t kChunk = 512;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

class Rng {
 public:
  explicit Rng(unsigned seed) : gen_(seed) {}
  double integer(double lo, double hi) {
    return static_cast<double>(std::uniform_int_distribution<std::int64_t>(
        static_cast<std::int64_t>(lo), static_cast<std::int64_t>(hi))(gen_));
  }
  double real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(gen_); }
  bool chance(double p) { return std::bernoulli_distribution(p)(gen_); }
  std::size_t pick(std::size_t n) { return static_cast<std::size_t>(integer(0, static_cast<double>(n) - 1)); }
  template <class T, std::size_t N>
  T of(const T (&values)[N]) {
    return values[pick(N)];
  }

 private:
  std::mt19937_64 gen_;
};

using Maker = std::function<void(Rng &, double *)>;

Maker eachValue(std::function<double(Rng &)> f) {
  return [f](Rng &rng, double *b) {
    for (int k = 0; k < 64; ++k) b[k] = f(rng);
  };
}

double special(Rng &rng) {
  const double values[] = {kNaN, kInf, -kInf, 2147483647.5, 2147483648.0, -2147483648.5, -2147483649.0,
                           1e300, -1e300, 0.99, -0.99, 0.5, -0.5, -0.0, 4294967296.0, 65544.0, 40000.0,
                           32768.0, -32769.0, 65535.9};
  return rng.of(values);
}

// Values that binary16 holds exactly: whole numbers to 2048, eighths, the largest finite
// value, the smallest subnormal and the non-finite values.
double halfValue(Rng &rng) {
  const double values[] = {kNaN, kInf, -kInf, 65504.0, -65504.0, 0x1p-24, -0.0, 0.5, -0.5, 0.875, -0.875, 32768.0};
  if (rng.chance(0.1)) return rng.of(values);
  return rng.chance(0.5) ? rng.integer(-2048, 2048) : rng.integer(-128, 128) / 8.0;
}

// Values that binary32 holds exactly, among them the neighbours of the 32-bit limits.
double floatValue(Rng &rng) {
  const double values[] = {kNaN, kInf, -kInf, 2147483648.0, -2147483648.0, 2147483520.0, -2147483520.0,
                           1e30, -1e30, 0.99f, -0.99f, 16777216.0, 40000.0, -0.0};
  if (rng.chance(0.1)) return rng.of(values);
  return static_cast<double>(static_cast<float>(rng.real(-3000, 3000)));
}

void imageLike(Rng &rng, double *b) {
  const double base = rng.real(-128, 127), dr = rng.real(-20, 20), dc = rng.real(-20, 20), noise = rng.real(0, 30);
  for (int k = 0; k < 64; ++k) {
    const double v = std::round(base + dr * (k % 8) + dc * (k / 8) + rng.real(-noise, noise));
    b[k] = std::fmin(127, std::fmax(-128, v));
  }
}

void codecLike(Rng &rng, double *b) {
  for (int k = 0; k < 64; ++k) b[k] = 0;
  b[0] = rng.integer(-128, 128);
  switch (rng.pick(5)) {
    case 0: break;
    case 1: for (int c = 1; c < 8; ++c) if (rng.chance(0.5)) b[8 * c] = rng.integer(-20, 20); break;
    case 2: for (int r = 1; r < 8; ++r) if (rng.chance(0.5)) b[r] = rng.integer(-20, 20); break;
    default:
      for (int k = 1; k < 64; ++k) {
        const int frequency = k % 8 + k / 8;
        if (rng.chance(0.6 / (1 + frequency))) b[k] = rng.integer(-40.0 / (1 + frequency), 40.0 / (1 + frequency));
      }
  }
}

void typicalTable(Rng &rng, double *t) {
  for (int k = 0; k < 64; ++k) t[k] = rng.integer(1, 16 + 12 * (k % 8 + k / 8));
}

void oddTable(Rng &rng, double *t) {
  const double odd[] = {0, 1, 262144, 65537, -1, -16, -262144, kNaN, 1.5, -0.5, kInf, 4294967296.0};
  for (int k = 0; k < 64; ++k) t[k] = rng.chance(0.4) ? rng.of(odd) : rng.integer(1, 64);
}

struct Distribution {
  const char *name;
  Maker block;
  Maker table;  // inverse only
};

const std::vector<Distribution> &forward() {
  static const std::vector<Distribution> d = {
      // The reference suite's.
      {"samples_8bit", eachValue([](Rng &r) { return r.integer(0, 255); }), nullptr},
      {"level_shifted", [](Rng &r, double *b) { r.chance(0.5) ? imageLike(r, b) : eachValue([](Rng &q) { return q.integer(-128, 127); })(r, b); }, nullptr},
      {"within_2_20", eachValue([](Rng &r) { return r.integer(-1048576, 1048576); }), nullptr},
      {"full_32bit", eachValue([](Rng &r) { return r.integer(-2147483648.0, 2147483647.0); }), nullptr},
      {"fractional_and_special", eachValue([](Rng &r) { return r.chance(0.08) ? special(r) : r.real(-3000, 3000); }), nullptr},
      // Values that narrower dtypes hold exactly.
      {"bool", eachValue([](Rng &r) { return r.chance(0.5) ? 1.0 : 0.0; }), nullptr},
      {"int16_range", eachValue([](Rng &r) { return r.integer(-32768, 32767); }), nullptr},
      {"uint16_range", eachValue([](Rng &r) { return r.integer(0, 65535); }), nullptr},
      {"uint32_range", eachValue([](Rng &r) { return r.integer(0, 4294967295.0); }), nullptr},
      {"int64_wide", eachValue([](Rng &r) { return r.chance(0.5) ? r.integer(-4194304, 4194304) * 1099511627776.0 : r.chance(0.1) ? -9223372036854775808.0 : r.integer(-5000, 5000); }), nullptr},
      {"uint64_wide", eachValue([](Rng &r) { return r.chance(0.5) ? r.integer(0, 8388607) * 2199023255552.0 : r.chance(0.1) ? 18446744073709549568.0 : r.integer(0, 5000); }), nullptr},
      {"float16_values", eachValue(halfValue), nullptr},
      {"float32_values", eachValue(floatValue), nullptr},
  };
  return d;
}

const std::vector<Distribution> &inverse() {
  static const std::vector<Distribution> d = {
      // The reference suite's.
      {"codec_sparse", codecLike, typicalTable},
      {"dense_in_range", eachValue([](Rng &r) { return r.integer(-1024, 1024); }), [](Rng &r, double *t) { for (int k = 0; k < 64; ++k) t[k] = r.integer(1, 16); }},
      {"beyond_16bit", eachValue([](Rng &r) { return r.chance(0.5) ? r.integer(-2147483648.0, 2147483647.0) : r.integer(-262144, 262144); }), typicalTable},
      {"fractional_and_special", [](Rng &r, double *b) { codecLike(r, b); for (int k = 0; k < 64; ++k) if (r.chance(0.1)) b[k] = r.chance(0.5) ? special(r) : r.real(-70000, 70000); }, typicalTable},
      {"odd_tables", [](Rng &r, double *b) { r.chance(0.5) ? codecLike(r, b) : eachValue([](Rng &q) { return q.integer(-300, 300); })(r, b); }, oddTable},
      // Values that narrower dtypes hold exactly.
      {"bool", eachValue([](Rng &r) { return r.chance(0.3) ? 1.0 : 0.0; }), typicalTable},
      {"int8_range", [](Rng &r, double *b) { codecLike(r, b); for (int k = 0; k < 64; ++k) b[k] = std::fmin(127, b[k]); }, typicalTable},
      {"uint16_range", eachValue([](Rng &r) { return r.chance(0.2) ? r.integer(0, 65535) : 0.0; }), typicalTable},
      {"unsigned_wide", eachValue([](Rng &r) { return r.chance(0.1) ? r.integer(0, 4294967295.0) : r.chance(0.3) ? r.integer(0, 300) : 0.0; }), typicalTable},
      {"float16_values", [](Rng &r, double *b) { codecLike(r, b); for (int k = 0; k < 64; ++k) if (r.chance(0.1)) b[k] = halfValue(r); }, [](Rng &r, double *t) { for (int k = 0; k < 64; ++k) t[k] = r.chance(0.1) ? halfValue(r) : r.integer(1, 100); }},
      {"float32_values", [](Rng &r, double *b) { codecLike(r, b); for (int k = 0; k < 64; ++k) if (r.chance(0.1)) b[k] = floatValue(r); }, [](Rng &r, double *t) { for (int k = 0; k < 64; ++k) t[k] = r.chance(0.1) ? floatValue(r) : r.integer(1, 100); }},
  };
  return d;
}

void write(const std::filesystem::path &file, const std::vector<double> &values) {
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char *>(values.data()), static_cast<std::streamsize>(values.size() * sizeof(double)));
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
      if (b % kChunk == 0) d.table(rng, &tables[64 * (b / kChunk)]);
      d.block(rng, &coef[64 * b]);
      reference::idct(&out[64 * b], &coef[64 * b], &tables[64 * (b / kChunk)]);
    }
    write(folder / (std::string("inverse_") + d.name + "_coef.f64"), coef);
    write(folder / (std::string("inverse_") + d.name + "_table.f64"), tables);
    write(folder / (std::string("inverse_") + d.name + "_out.f64"), out);
    index << "inverse " << d.name << ' ' << kBlocks << ' ' << kChunk << '\n';
  }
  index.close();
  return index ? 0 : 1;
}
