// The interface of a kernel: a table of its entry points, defined in the kernel's own file
// (kernels_<name>.cpp) as blockdct::kernels::<name>. Each entry point has the contract of
// its namesake in block_transform.h: bit for bit the rules of fixed_point.h and
// butterflies.h, on every input, the output either the input itself or not overlapping
// it, and for the inverse also the table itself. The dispatch (dispatch.h) lists the
// kernels and chooses among them.
//
// The codec's entry points work on whole blocks in Block order or, for the RowMajor
// forms, row-major, the table in the same order. Their 16-bit coefficients lie one block
// after another; their 8-bit samples where the image holds them: storage row j (positions
// 8j..8j+7) of block b at samples + b * blockStep + j * lineStep, its 8 samples side by
// side (the codec layer, codec.h, points into the image, or into a scratch with steps 64
// and 8).
//   encodeBlocks      8-bit samples, minus 128, forward transform, quantised by a table
//                     of whole numbers 1..65535 (quantise.h) to int16;
//   decodeBlocks      int16 coefficients through the inverse transform with a table of
//                     32-bit words (the table's entries truncated as the transform does),
//                     to 8-bit samples;
//   quantiseBlocks    quantise.h's rule alone, on values with |y| < 2^20, position k of
//                     every block with entry k.
// The Interleaved forms take row-major blocks of the `channels` (2..4) channels of a run of
// `tiles` tiles that lie side by side in an image whose pixels hold their channels side by
// side: sample x of storage row j of channel ch of tile t at
//   samples + j * lineStep + channels * (8 * t + x) + ch,
// so that each row of the run is 8 * channels * tiles bytes, which they read or write and
// nothing else. Channel ch of tile t is block channels * t + ch of the coefficients, with
// table ch, in the blocks' order: tables[ch] for encoding, the 64 words from
// tables + 64 * ch for decoding.
//   encodeInterleaved  encodeBlocksRowMajor of every tile's channels;
//   decodeInterleaved  decodeBlocksRowMajor into every tile's channels.
// Each gives the bits of the composed chain of the batch transforms.
#pragma once

#include <cstddef>
#include <cstdint>

#include "quantise.h"

namespace blockdct::kernels {

// The batch sizes from which each x86 kernel's batch transforms stream their output past
// the caches (the reason is given where each kernel uses it).
inline constexpr std::size_t kAvx2StreamingBlocks = 131072;
inline constexpr std::size_t kAvx512StreamingBlocks = 32768;

// The channel counts that the Interleaved entry points take.
inline constexpr std::size_t kMinInterleaved = 2, kMaxInterleaved = 4;

struct Kernel {
  // The kernel's name: "portable", "avx2", "avx512".
  const char *name;
  // True when this processor can run the kernel; null when the build leaves it out. A
  // check that compiles everywhere, never a function that may use the kernel's
  // instructions before it has checked for them.
  bool (*runs)();
  void (*fdctBlocks)(double *out, const double *in, std::size_t count);
  void (*idctBlocks)(double *out, const double *coef, const double *table, std::size_t count);
  void (*fdctBlocksRowMajor)(double *out, const double *in, std::size_t count);
  void (*idctBlocksRowMajor)(double *out, const double *coef, const double *table, std::size_t count);
  void (*encodeBlocks)(std::int16_t *out, const std::uint8_t *samples, std::ptrdiff_t blockStep,
                       std::ptrdiff_t lineStep, std::size_t count, const QuantTable &table);
  void (*encodeBlocksRowMajor)(std::int16_t *out, const std::uint8_t *samples, std::ptrdiff_t blockStep,
                               std::ptrdiff_t lineStep, std::size_t count, const QuantTable &table);
  void (*decodeBlocks)(std::uint8_t *samples, std::ptrdiff_t blockStep, std::ptrdiff_t lineStep,
                       const std::int16_t *coef, std::size_t count, const std::int32_t *table);
  void (*decodeBlocksRowMajor)(std::uint8_t *samples, std::ptrdiff_t blockStep, std::ptrdiff_t lineStep,
                               const std::int16_t *coef, std::size_t count, const std::int32_t *table);
  void (*quantiseBlocks)(std::int16_t *out, const std::int32_t *y, std::size_t count, const QuantTable &table);
  void (*encodeInterleaved)(std::int16_t *out, const std::uint8_t *samples, std::ptrdiff_t lineStep, std::size_t tiles,
                            std::size_t channels, const QuantTable *tables);
  void (*decodeInterleaved)(std::uint8_t *samples, std::ptrdiff_t lineStep, const std::int16_t *coef,
                            std::size_t tiles, std::size_t channels, const std::int32_t *tables);
};

}  // namespace blockdct::kernels
