// Small helpers for tests that build and compare blocks.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "block_transform.h"

namespace blockdct::testing {

using Values = std::array<double, kBlockValues>;

inline Values blockOf(const std::function<double(int k)> &f) {
  Values b;
  for (int k = 0; k < 64; ++k) b[static_cast<std::size_t>(k)] = f(k);
  return b;
}

inline Values filled(double v) {
  return blockOf([v](int) { return v; });
}

// A block that is zero except at the given storage indices.
inline Values sparse(const std::map<int, double> &entries, double rest = 0) {
  Values b = filled(rest);
  for (auto [k, v] : entries) b[static_cast<std::size_t>(k)] = v;
  return b;
}

// The block as 8 rows of 8, row r and column c at storage index r + 8c.
inline std::string show(const Values &b) {
  std::ostringstream s;
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) s << ' ' << b[static_cast<std::size_t>(r + 8 * c)];
    s << '\n';
  }
  return s.str();
}

inline Values fdct(const Values &in) {
  Values out;
  fdctBlock(out.data(), in.data());
  return out;
}

inline Values idct(const Values &coef, const Values &table) {
  Values out;
  idctBlock(out.data(), coef.data(), table.data());
  return out;
}

}  // namespace blockdct::testing
