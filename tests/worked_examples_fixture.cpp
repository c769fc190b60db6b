// worked_examples_fixture FOLDER: writes the table of worked examples (worked_examples.h)
// for the suites of the other front ends, so that each checks the one table rather than a
// copy of part of it: FOLDER/worked_forward.txt and FOLDER/worked_inverse.txt name the
// examples, one a line, and FOLDER/worked_forward_{in,expected}.f64 and
// FOLDER/worked_inverse_{coef,table,expected}.f64 hold a block per example, as raw
// little-endian doubles in the library's column-major order (row r, column c at r + 8c),
// which is Octave's own.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "worked_examples.h"

namespace {

using namespace blockdct::testing;

bool littleEndian() {
  const unsigned one = 1;
  unsigned char first;
  std::memcpy(&first, &one, 1);
  return first == 1;
}

void write(const std::filesystem::path &file, const std::vector<double> &values) {
  std::ofstream out(file, std::ios::binary);
  for (double v : values) {
    unsigned char bytes[sizeof v];
    std::memcpy(bytes, &v, sizeof v);
    if (!littleEndian()) std::reverse(bytes, bytes + sizeof v);
    out.write(reinterpret_cast<const char *>(bytes), sizeof v);
  }
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

template <class Example>
void writeExamples(const std::filesystem::path &folder, const std::string &kind, const std::vector<Example> &examples,
                   std::initializer_list<std::pair<const char *, Values Example::*>> fields) {
  std::ofstream names(folder / ("worked_" + kind + ".txt"));
  for (const Example &e : examples) names << e.description << '\n';
  if (!names) throw std::runtime_error("cannot write the names of the " + kind + " examples");
  for (const auto &[suffix, field] : fields) {
    std::vector<double> values;
    for (const Example &e : examples) values.insert(values.end(), (e.*field).begin(), (e.*field).end());
    write(folder / ("worked_" + kind + "_" + suffix + ".f64"), values);
  }
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: worked_examples_fixture FOLDER\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  writeExamples(folder, "forward", forwardExamples(),
                {{"in", &ForwardExample::in}, {"expected", &ForwardExample::expected}});
  writeExamples(
      folder, "inverse", inverseExamples(),
      {{"coef", &InverseExample::coef}, {"table", &InverseExample::table}, {"expected", &InverseExample::expected}});
  return 0;
}
