// A C++ program outside the tree, on blockdct's C++ interface: consumer FOLDER checks the
// worked examples that FOLDER holds (worked_examples_fixture's files: raw little-endian
// doubles, a block per example, column-major) in both block orders, and a flat image's
// round trip through the codec.
#include <blockdct/block_transform.h>
#include <blockdct/codec.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Grows with each failed check and decides the exit status at the end; unreadable examples exit at
// once with 2 instead.
int failures = 0;

std::vector<std::string> names(const std::string &folder, const std::string &kind) {
  std::ifstream in(folder + "/worked_" + kind + ".txt");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // A file that cannot be opened yields no lines either, so this catches both a missing and an
  // empty list. Without it the loops in main would check nothing and the run would pass.
  if (lines.empty()) {
    std::cerr << "FAILED: no " << kind << " examples in " << folder << "\n";
    std::exit(2);
  }
  return lines;
}

std::vector<double> blocks(const std::string &folder, const std::string &kind, const std::string &field,
                           std::size_t count) {
  std::vector<double> values(64 * count);
  std::ifstream in(folder + "/worked_" + kind + "_" + field + ".f64", std::ios::binary);
  // Reading fewer bytes than asked sets the stream's fail state, so the test below covers a
  // missing file and a short one alike.
  in.read(reinterpret_cast<char *>(values.data()), static_cast<std::streamsize>(values.size() * sizeof(double)));
  if (!in) {
    std::cerr << "FAILED: cannot read the " << kind << " examples' " << field << "\n";
    std::exit(2);
  }
  return values;
}

// The block must hold 64 values. Row 1, column 0 moves from block[1] to t[8]; applying the
// function twice gives the block back.
std::vector<double> transposed(const double *block) {
  std::vector<double> t(64);
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) t[static_cast<std::size_t>(8 * r + c)] = block[r + 8 * c];
  return t;
}

void expect(bool good, const std::string &what, const std::string &example) {
  if (!good) {
    std::cout << "FAILED: " << what << ", " << example << "\n";
    ++failures;
  }
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::cerr << "usage: consumer FOLDER\n";
    return 2;
  }
  const std::string folder = argv[1];

  const auto forward = names(folder, "forward");
  const auto in = blocks(folder, "forward", "in", forward.size());
  const auto fexpected = blocks(folder, "forward", "expected", forward.size());
  std::vector<double> out(in.size());
  // All forward examples go through one batch call, and the loop then compares block by block so
  // that a failure names its example.
  blockdct::fdctBlocks(out.data(), in.data(), forward.size());
  for (std::size_t k = 0; k < forward.size(); ++k) {
    // Vectors compare by value, so zeros of either sign are equal here, and a NaN would fail even
    // against a NaN.
    expect(std::vector<double>(out.begin() + 64 * k, out.begin() + 64 * (k + 1)) ==
               std::vector<double>(fexpected.begin() + 64 * k, fexpected.begin() + 64 * (k + 1)),
           "fdctBlocks", forward[k]);
    std::vector<double> row = transposed(&in[64 * k]), rowOut(64);
    // The row-major entry point gets one transposed block at a time, and its result is held
    // against the transposed expectation.
    blockdct::fdctBlocksRowMajor(rowOut.data(), row.data(), 1);
    expect(rowOut == transposed(&fexpected[64 * k]), "fdctBlocksRowMajor", forward[k]);
  }
  std::cout << "forward: " << forward.size() << " worked examples in both orders\n";

  const auto inverse = names(folder, "inverse");
  const auto coef = blocks(folder, "inverse", "coef", inverse.size());
  const auto table = blocks(folder, "inverse", "table", inverse.size());
  const auto iexpected = blocks(folder, "inverse", "expected", inverse.size());
  for (std::size_t k = 0; k < inverse.size(); ++k) {
    std::vector<double> block(64);
    // Every inverse example has its own table, and a call takes a single table, so the examples
    // cannot share a batch.
    blockdct::idctBlock(block.data(), &coef[64 * k], &table[64 * k]);
    expect(block == std::vector<double>(iexpected.begin() + 64 * k, iexpected.begin() + 64 * (k + 1)), "idctBlock",
           inverse[k]);
    std::vector<double> row = transposed(&coef[64 * k]), rowTable = transposed(&table[64 * k]), rowOut(64);
    blockdct::idctBlocksRowMajor(rowOut.data(), row.data(), rowTable.data(), 1);
    expect(rowOut == transposed(&iexpected[64 * k]), "idctBlocksRowMajor", inverse[k]);
  }
  std::cout << "inverse: " << inverse.size() << " worked examples in both orders\n";

  // A flat 128 image of 10 x 12 x 3 (an H x W x C array, column-major) encodes to zeros
  // and decodes back to itself.
  const blockdct::ImageLayout image = blockdct::columnMajorImage(10, 12, 3);
  const blockdct::StackLayout stack = blockdct::columnMajorStack(10, 12);
  // back starts as zeros, so a sample that decoding leaves unwritten differs from 128 and shows.
  std::vector<std::uint8_t> pixels(10 * 12 * 3, 128), back(pixels.size());
  // Rounding 10 x 12 up to whole blocks gives 2 x 2 per channel, 768 values in all. They start at
  // -1 so that a value the encoder skips is not mistaken for a zero it wrote.
  std::vector<std::int16_t> stackValues(64 * 2 * 2 * 3, -1);
  const std::vector<double> q(64, 16.0);
  blockdct::encodeImage(stackValues.data(), stack, pixels.data(), image, q.data(), 1);
  expect(stackValues == std::vector<std::int16_t>(stackValues.size(), 0), "encodeImage of a flat image", "128");
  blockdct::decodeImage(back.data(), image, stackValues.data(), stack, q.data(), 1);
  expect(back == pixels, "decodeImage of zeros", "128");
  std::cout << failures << " failed\n";
  // Reduces the count to 0 or 1, as a large count might not survive in the exit status.
  return failures != 0;
}
