// The kernels behind the batch entry points: a portable one, and one per instruction set
// that the build includes. Every kernel gives the portable kernel's bits on every input.
#pragma once

#include <array>
#include <cstddef>

#include "fixed_point.h"

namespace blockdct::kernels {

enum class Path { Portable, Avx2 };

inline constexpr Path kAllPaths[] = {Path::Portable, Path::Avx2};

const char *name(Path path);

// True when the build includes the path and this processor can run it.
bool available(Path path);

// The path that fdctBlocks and idctBlocks take on this processor.
Path best();

// The batch transforms on one path, which must be available.
void fdctBlocks(Path path, double *out, const double *in, std::size_t count);
void idctBlocks(Path path, double *out, const double *coef, const double *table, std::size_t count);

namespace portable {
void fdctBlocks(double *out, const double *in, std::size_t count);
void idctBlocks(double *out, const double *coef, const double *table, std::size_t count);

// A quantisation table truncated to 32-bit words, once for any number of blocks.
using TableWords = std::array<Wrap32, 64>;
TableWords truncTable(const double *table);
void idctBlock(double *out, const double *coef, const TableWords &q);
}  // namespace portable

namespace avx2 {
void fdctBlocks(double *out, const double *in, std::size_t count);
void idctBlocks(double *out, const double *coef, const double *table, std::size_t count);
}  // namespace avx2

}  // namespace blockdct::kernels
