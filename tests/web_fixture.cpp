// web_fixture FOLDER: random inputs and the native build's results for the JavaScript
// package's tests, which recompute them in WebAssembly and compare bit for bit. Through the
// C interface, in its row-major order (element (r, c) of a block at 8r + c, images (H, W, C)
// interleaved), as the package calls it. FOLDER/cases.txt holds a case a line:
//   dct BLOCKS in.f64 out.f64
//   idct BLOCKS coef.f64 table.f64 out.f64
//   encode WIDTH HEIGHT CHANNELS TABLES image.u8 tables.f64 out.i16
//   decode WIDTH HEIGHT CHANNELS TABLES coef.i16 tables.f64 out.u8
//   decode_f64 WIDTH HEIGHT CHANNELS TABLES coef.f64 tables.f64 out.u8
// with each array a file of raw little-endian values in FOLDER.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "blockdct.h"

namespace {

namespace fs = std::filesystem;

fs::path folder;
std::ofstream cases;
int fileCount = 0;

template <class T>
std::string write(const std::vector<T> &values, const char *suffix) {
  const std::string name = "a" + std::to_string(fileCount++) + suffix;
  std::ofstream out(folder / name, std::ios::binary);
  for (T v : values) {
    unsigned char bytes[sizeof v];
    std::memcpy(bytes, &v, sizeof v);
    const std::uint16_t one = 1;
    unsigned char first;
    std::memcpy(&first, &one, 1);
    if (first != 1) std::reverse(bytes, bytes + sizeof v);
    out.write(reinterpret_cast<const char *>(bytes), sizeof v);
  }
  if (!out) throw std::runtime_error("cannot write " + name);
  return name;
}

void check(blockdct_error code) {
  if (code != BLOCKDCT_OK) throw std::runtime_error(blockdct_error_message(code));
}

std::mt19937_64 rng(20261226);

double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }
long long whole(long long lo, long long hi) { return std::uniform_int_distribution<long long>(lo, hi)(rng); }

// A sample for the forward transform: mostly image-like, some anywhere in 32 bits and
// beyond, and the values that the transform reads specially.
double forwardSample() {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  static const double special[] = {std::nan(""), kInf, -kInf, 2147483648.0, -2147483648.0, 2147483647.0,
                                   1e300,        -0.0, 0.5,   -0.5,         1.5,           -2.5};
  switch (whole(0, 9)) {
    case 0: return special[whole(0, sizeof special / sizeof special[0] - 1)];
    case 1: return uniform(-3e9, 3e9);
    case 2: return uniform(-40000, 40000);
    default: return static_cast<double>(whole(-128, 127)) + (whole(0, 3) == 0 ? uniform(-1, 1) : 0.0);
  }
}

double coefficient() {
  switch (whole(0, 7)) {
    case 0: return uniform(-1e6, 1e6);
    case 1: return static_cast<double>(whole(-32768, 32767));
    case 2: return std::nan("");
    default: return static_cast<double>(whole(-40, 40));
  }
}

std::vector<double> tables(std::size_t count, bool codec) {
  std::vector<double> t(64 * count);
  for (double &v : t) {
    if (codec)
      v = static_cast<double>(whole(0, 9) == 0 ? whole(1, 65535) : whole(1, 120));
    else
      v = whole(0, 9) == 0 ? uniform(-3, 70000) : static_cast<double>(whole(1, 120));
  }
  return t;
}

void transforms(std::size_t blocks) {
  std::vector<double> in(64 * blocks), out(in.size());
  for (double &v : in) v = forwardSample();
  check(blockdct_fdct(out.data(), out.size(), in.data(), in.size(), BLOCKDCT_ROW_MAJOR));
  cases << "dct " << blocks << ' ' << write(in, ".f64") << ' ' << write(out, ".f64") << '\n';

  std::vector<double> coef(64 * blocks);
  for (double &v : coef) v = whole(0, 2) == 0 ? 0.0 : coefficient();
  const std::vector<double> table = tables(1, false);
  check(blockdct_idct(out.data(), out.size(), coef.data(), coef.size(), table.data(), 64, BLOCKDCT_ROW_MAJOR));
  cases << "idct " << blocks << ' ' << write(coef, ".f64") << ' ' << write(table, ".f64") << ' ' << write(out, ".f64")
        << '\n';
}

void codec(std::size_t width, std::size_t height, std::size_t channels, std::size_t count) {
  blockdct_image_layout image;
  blockdct_stack_layout stack;
  std::size_t samples = 0, values = 0;
  check(blockdct_image_layout_of(height, width, channels, BLOCKDCT_ROW_MAJOR, &image, &samples));
  check(blockdct_stack_layout_of(height, width, channels, BLOCKDCT_ROW_MAJOR, &stack, &values));
  const std::vector<double> t = tables(count, true);
  const std::string sizes = std::to_string(width) + ' ' + std::to_string(height) + ' ' + std::to_string(channels) +
                            ' ' + std::to_string(count) + ' ';

  // A smooth picture with noise and edges, as the codec meets them.
  std::vector<std::uint8_t> pixels(samples);
  for (std::size_t i = 0; i < samples; ++i) {
    const std::size_t x = (i / channels) % width, y = i / channels / width, c = i % channels;
    const double v = 128 +
                     90 * std::sin(0.11 * static_cast<double>(x) + 0.7 * static_cast<double>(c)) *
                         std::cos(0.07 * static_cast<double>(y)) +
                     uniform(-20, 20) + ((x / 13 + y / 7) % 2 ? 30 : -30);
    pixels[i] = static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
  }
  std::vector<std::int16_t> coef(values);
  check(blockdct_encode(coef.data(), coef.size(), &stack, pixels.data(), pixels.size(), &image, t.data(), count,
                        BLOCKDCT_ROW_MAJOR));
  const std::string tablesFile = write(t, ".f64");
  cases << "encode " << sizes << write(pixels, ".u8") << ' ' << tablesFile << ' ' << write(coef, ".i16") << '\n';

  std::vector<std::uint8_t> decoded(samples);
  check(blockdct_decode(decoded.data(), decoded.size(), &image, coef.data(), coef.size(), &stack, t.data(), count,
                        BLOCKDCT_ROW_MAJOR));
  cases << "decode " << sizes << write(coef, ".i16") << ' ' << tablesFile << ' ' << write(decoded, ".u8") << '\n';

  // Coefficients anywhere, through both of decode's paths.
  std::vector<double> wide(values);
  for (std::size_t i = 0; i < values; ++i) {
    wide[i] = whole(0, 1) ? 0.0 : coefficient();
    coef[i] = static_cast<std::int16_t>(whole(-32768, 32767) / (whole(0, 3) == 0 ? 1 : 512));
  }
  check(blockdct_decode(decoded.data(), decoded.size(), &image, coef.data(), coef.size(), &stack, t.data(), count,
                        BLOCKDCT_ROW_MAJOR));
  cases << "decode " << sizes << write(coef, ".i16") << ' ' << tablesFile << ' ' << write(decoded, ".u8") << '\n';
  check(blockdct_decode_f64(decoded.data(), decoded.size(), &image, wide.data(), wide.size(), &stack, t.data(), count,
                            BLOCKDCT_ROW_MAJOR));
  cases << "decode_f64 " << sizes << write(wide, ".f64") << ' ' << tablesFile << ' ' << write(decoded, ".u8") << '\n';
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: web_fixture FOLDER\n");
    return 2;
  }
  folder = argv[1];
  fs::create_directories(folder);
  cases.open(folder / "cases.txt");
  transforms(1);
  transforms(4096);
  // Grey and colour, one table or one per channel, sizes on and off whole tiles.
  const std::size_t sizes[][4] = {{1, 1, 1, 1},   {8, 8, 1, 1},   {13, 7, 1, 1},  {97, 61, 1, 1}, {9, 17, 3, 1},
                                  {64, 40, 3, 3}, {71, 33, 3, 3}, {30, 25, 4, 4}, {0, 5, 3, 3},   {23, 31, 2, 1}};
  for (const auto &s : sizes) codec(s[0], s[1], s[2], s[3]);
  cases.close();
  if (!cases) throw std::runtime_error("cannot write cases.txt");
  return 0;
}
