// Every way into each transform: the single-block and batch entry points, the row-major
// batch entry points, and each kernel that this build and processor can run in both
// orders, all called as a batch of `count` blocks. forwardRoutes(kernel) and
// inverseRoutes(kernel) give one kernel's routes alone, or, for null, the entry points'.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "block_transform.h"
#include "dispatch.h"

namespace blockdct::testing {

// How a route stores every block and the table: as a Block (row r, column c at r + 8c)
// or row-major (at 8r + c).
enum class Order { ColumnMajor, RowMajor };

struct ForwardRoute {
  std::string name;
  std::function<void(double *out, const double *in, std::size_t count)> call;
  Order order = Order::ColumnMajor;
};

struct InverseRoute {
  std::string name;
  std::function<void(double *out, const double *coef, const double *table, std::size_t count)> call;
  Order order = Order::ColumnMajor;
};

// Whole blocks, given as Blocks, in the route's order; and, the same call again, blocks in
// the route's order back as Blocks. A container of doubles whose size is a multiple of 64.
template <class Blocks>
Blocks inOrder(Order order, Blocks blocks) {
  if (order == Order::ColumnMajor) return blocks;
  for (std::size_t b = 0; b < blocks.size(); b += kBlockValues)
    for (std::size_t r = 0; r < 8; ++r)
      for (std::size_t c = 0; c < r; ++c) std::swap(blocks[b + r + 8 * c], blocks[b + 8 * r + c]);
  return blocks;
}

inline std::vector<ForwardRoute> forwardRoutes(const kernels::Kernel *kernel) {
  if (kernel != nullptr)
    return {{std::string("kernel ") + kernel->name, kernel->fdctBlocks},
            {std::string("kernel ") + kernel->name + " row-major", kernel->fdctBlocksRowMajor, Order::RowMajor}};
  return {
      {"fdctBlock",
       [](double *out, const double *in, std::size_t n) {
         for (std::size_t b = 0; b < n; ++b) fdctBlock(out + kBlockValues * b, in + kBlockValues * b);
       }},
      {"fdctBlocks", [](double *out, const double *in, std::size_t n) { fdctBlocks(out, in, n); }},
      {"fdctBlocksRowMajor", [](double *out, const double *in, std::size_t n) { fdctBlocksRowMajor(out, in, n); },
       Order::RowMajor},
  };
}

inline std::vector<ForwardRoute> forwardRoutes() {
  std::vector<ForwardRoute> routes = forwardRoutes(nullptr);
  for (const kernels::Kernel *kernel : kernels::kKernels)
    if (kernels::available(*kernel))
      for (ForwardRoute &route : forwardRoutes(kernel)) routes.push_back(std::move(route));
  return routes;
}

inline std::vector<InverseRoute> inverseRoutes(const kernels::Kernel *kernel) {
  if (kernel != nullptr)
    return {{std::string("kernel ") + kernel->name, kernel->idctBlocks},
            {std::string("kernel ") + kernel->name + " row-major", kernel->idctBlocksRowMajor, Order::RowMajor}};
  return {
      {"idctBlock",
       [](double *out, const double *coef, const double *table, std::size_t n) {
         for (std::size_t b = 0; b < n; ++b) idctBlock(out + kBlockValues * b, coef + kBlockValues * b, table);
       }},
      {"idctBlocks",
       [](double *out, const double *coef, const double *table, std::size_t n) { idctBlocks(out, coef, table, n); }},
      {"idctBlocksRowMajor",
       [](double *out, const double *coef, const double *table, std::size_t n) {
         idctBlocksRowMajor(out, coef, table, n);
       },
       Order::RowMajor},
  };
}

inline std::vector<InverseRoute> inverseRoutes() {
  std::vector<InverseRoute> routes = inverseRoutes(nullptr);
  for (const kernels::Kernel *kernel : kernels::kKernels)
    if (kernels::available(*kernel))
      for (InverseRoute &route : inverseRoutes(kernel)) routes.push_back(std::move(route));
  return routes;
}

}  // namespace blockdct::testing
