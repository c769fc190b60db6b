// Every way into each transform: the single-block and batch entry points, and each kernel
// path that this build and processor can run, all called as a batch of `count` blocks.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "block_transform.h"
#include "dispatch.h"

namespace blockdct::testing {

struct ForwardRoute {
  std::string name;
  std::function<void(double *out, const double *in, std::size_t count)> call;
};

struct InverseRoute {
  std::string name;
  std::function<void(double *out, const double *coef, const double *table, std::size_t count)> call;
};

inline std::vector<ForwardRoute> forwardRoutes() {
  std::vector<ForwardRoute> routes = {
      {"fdctBlock", [](double *out, const double *in, std::size_t n) {
         for (std::size_t b = 0; b < n; ++b) fdctBlock(out + kBlockValues * b, in + kBlockValues * b);
       }},
      {"fdctBlocks", [](double *out, const double *in, std::size_t n) { fdctBlocks(out, in, n); }},
  };
  for (kernels::Path path : kernels::kAllPaths)
    if (kernels::available(path))
      routes.push_back({std::string("kernel ") + kernels::name(path),
                        [path](double *out, const double *in, std::size_t n) { kernels::fdctBlocks(path, out, in, n); }});
  return routes;
}

inline std::vector<InverseRoute> inverseRoutes() {
  std::vector<InverseRoute> routes = {
      {"idctBlock", [](double *out, const double *coef, const double *table, std::size_t n) {
         for (std::size_t b = 0; b < n; ++b) idctBlock(out + kBlockValues * b, coef + kBlockValues * b, table);
       }},
      {"idctBlocks", [](double *out, const double *coef, const double *table, std::size_t n) {
         idctBlocks(out, coef, table, n);
       }},
  };
  for (kernels::Path path : kernels::kAllPaths)
    if (kernels::available(path))
      routes.push_back({std::string("kernel ") + kernels::name(path),
                        [path](double *out, const double *coef, const double *table, std::size_t n) {
                          kernels::idctBlocks(path, out, coef, table, n);
                        }});
  return routes;
}

}  // namespace blockdct::testing
