/* blockdct's C interface: the block transforms of a JPEG-style codec on 8x8 blocks in
 * 32-bit fixed point, bit for bit as in the library's C++ interface (block_transform.h,
 * codec.h), and the codec's whole path between 8-bit images and quantised coefficients.
 *
 * C99, with plain pointers and sizes. Every function but the three that return text
 * reports an error as a blockdct_error value, never by an exception, a signal or errno;
 * blockdct_error_message() gives its sentence. Every argument is checked before any memory
 * is touched, so a call that fails writes nothing. Lengths count elements, not bytes. A
 * pointer may be null only where its length is 0.
 *
 * The library keeps no state, starts no thread and allocates nothing: any number of calls
 * may run at once on different threads, and a call reads its inputs and writes its output
 * only during the call. */
#ifndef BLOCKDCT_H
#define BLOCKDCT_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32) && defined(BLOCKDCT_SHARED)
#if defined(BLOCKDCT_BUILDING)
#define BLOCKDCT_API __declspec(dllexport)
#else
#define BLOCKDCT_API __declspec(dllimport)
#endif
#else
#define BLOCKDCT_API
#endif

/* In C++ the enumerations hold every int, as in C, so that a value that is no enumerator
 * is one the functions can refuse. */
#ifdef __cplusplus
#define BLOCKDCT_NOEXCEPT noexcept
#define BLOCKDCT_ENUM(name) enum name : int
extern "C" {
#else
#define BLOCKDCT_NOEXCEPT
#define BLOCKDCT_ENUM(name) enum name
#endif

/** What a call returns: BLOCKDCT_OK, or why it wrote nothing. */
typedef BLOCKDCT_ENUM(blockdct_error){
    BLOCKDCT_OK = 0,
    /** A pointer is null where its length is not 0, or a layout is null. */
    BLOCKDCT_ERROR_NULL_POINTER = 1,
    /** The blocks' length is not a whole number of blocks (a multiple of 64). */
    BLOCKDCT_ERROR_BAD_LENGTH = 2,
    /** A buffer is shorter than its blocks or its layout need. */
    BLOCKDCT_ERROR_SHORT_BUFFER = 3,
    /** The sizes, or what a layout spans, cannot be addressed. */
    BLOCKDCT_ERROR_TOO_LARGE = 4,
    /** The output overlaps an input (a batch transform's output may be its input itself). */
    BLOCKDCT_ERROR_OVERLAP = 5,
    /** A block order other than BLOCKDCT_COLUMN_MAJOR and BLOCKDCT_ROW_MAJOR. */
    BLOCKDCT_ERROR_BAD_ORDER = 6,
    /** A table of fewer than 64 values. */
    BLOCKDCT_ERROR_SHORT_TABLE = 7,
    /** A codec table entry that is not a whole number from 1 to 65535. */
    BLOCKDCT_ERROR_TABLE_VALUES = 8,
    /** A codec call's table count that is neither 1 nor the image's channels. */
    BLOCKDCT_ERROR_TABLE_COUNT = 9,
    /** A quality other than a whole number from 1 to 100. */
    BLOCKDCT_ERROR_BAD_QUALITY = 10,
    /** A table kind other than BLOCKDCT_LUMA and BLOCKDCT_CHROMA. */
    BLOCKDCT_ERROR_BAD_KIND = 11,
    /** A subsampling other than BLOCKDCT_444, BLOCKDCT_422 and BLOCKDCT_420. */
    BLOCKDCT_ERROR_BAD_SUBSAMPLING = 12,
    /** Planes of a subsampled call other than three (Y, Cb, Cr). */
    BLOCKDCT_ERROR_SUBSAMPLING_PLANES = 13} blockdct_error;

/** Where element (r, c) of an 8x8 block (and of a table) lies: r + 8c, as MATLAB, Octave
 * and Fortran store a matrix, or 8r + c, as a C array double[8][8] holds it. */
typedef BLOCKDCT_ENUM(blockdct_order){BLOCKDCT_COLUMN_MAJOR = 0, BLOCKDCT_ROW_MAJOR = 1} blockdct_order;

/** The example tables of the JPEG standard (ITU-T T.81, Annex K). */
typedef BLOCKDCT_ENUM(blockdct_table_kind){BLOCKDCT_LUMA = 0, BLOCKDCT_CHROMA = 1} blockdct_table_kind;

/** The chroma's resolution in an image of three planes, Y, Cb and Cr: BLOCKDCT_444 keeps
 * every plane whole; BLOCKDCT_422 halves Cb and Cr across (H x ceil(W/2) samples), and
 * BLOCKDCT_420 both ways (ceil(H/2) x ceil(W/2)). Y is never subsampled. */
typedef BLOCKDCT_ENUM(blockdct_subsampling){BLOCKDCT_444 = 0, BLOCKDCT_422 = 1, BLOCKDCT_420 = 2} blockdct_subsampling;

/** An 8-bit image of height x width samples in `channels` planes: sample (y, x) of plane
 * ch is element first + y * row_step + x * col_step + ch * channel_step of its buffer.
 * Steps may be negative or 0. */
typedef struct blockdct_image_layout {
  size_t height, width, channels;
  ptrdiff_t row_step, col_step, channel_step;
  size_t first;
} blockdct_image_layout;

/** The coefficient blocks of an image of height x width x channels (its image layout's
 * sizes), one block for each 8 x 8 tile of the image padded to whole tiles: element (r, c)
 * of the block in block row br, block column bc, plane ch is element
 *   first + br * block_row_step + bc * block_col_step + ch * channel_step
 *         + r * row_step + c * col_step
 * of its buffer, for br < ceil(height / 8), bc < ceil(width / 8). */
typedef struct blockdct_stack_layout {
  ptrdiff_t block_row_step, block_col_step, channel_step, row_step, col_step;
  size_t first;
} blockdct_stack_layout;

/** The library's version, "MAJOR.MINOR.PATCH". */
BLOCKDCT_API const char *blockdct_version(void) BLOCKDCT_NOEXCEPT;

/** The kernel that this processor runs: "portable", "avx2" or "avx512". Every kernel
 * gives the same bits. */
BLOCKDCT_API const char *blockdct_kernel_name(void) BLOCKDCT_NOEXCEPT;

/** The sentence that explains `code`, never null; for a value that is no code, a sentence
 * that says so. */
BLOCKDCT_API const char *blockdct_error_message(blockdct_error code) BLOCKDCT_NOEXCEPT;

/** Forward 2-D DCT of in_length / 64 blocks: 8 times the orthonormal DCT-II of each
 * block's truncated values, as whole numbers. `out` is `in` itself or does not overlap it.
 * Errors: NULL_POINTER, BAD_ORDER, BAD_LENGTH, TOO_LARGE, SHORT_BUFFER (out_length below
 * in_length), OVERLAP. */
BLOCKDCT_API blockdct_error blockdct_fdct(double *out, size_t out_length, const double *in, size_t in_length,
                                          blockdct_order order) BLOCKDCT_NOEXCEPT;

/** Dequantising inverse 2-D DCT of coef_length / 64 blocks, each with the one table of 64
 * values (any values; the first 64 are read), in the same order as the blocks: coefficient
 * times table entry, the inverse transform at the orthonormal scale, plus 128, limited to
 * 0..255. `out` is `coef` itself or overlaps neither `coef` nor `table`.
 * Errors: NULL_POINTER, BAD_ORDER, BAD_LENGTH, TOO_LARGE, SHORT_TABLE, SHORT_BUFFER,
 * OVERLAP. */
BLOCKDCT_API blockdct_error blockdct_idct(double *out, size_t out_length, const double *coef, size_t coef_length,
                                          const double *table, size_t table_length,
                                          blockdct_order order) BLOCKDCT_NOEXCEPT;

/** The layouts that hosts use for an image of height x width x channels, with the
 * elements their buffers need (either result pointer may be null):
 *   BLOCKDCT_COLUMN_MAJOR: an H x W x C array as MATLAB and Octave store it, and its
 *     8 x 8 x N x C stack, N = ceil(H/8) * ceil(W/8), block br + ceil(H/8) * bc;
 *   BLOCKDCT_ROW_MAJOR: an (H, W, C) C array, and its (ceil(H/8), ceil(W/8), C, 8, 8) stack.
 * Errors: BAD_ORDER, TOO_LARGE. */
BLOCKDCT_API blockdct_error blockdct_image_layout_of(size_t height, size_t width, size_t channels,
                                                     blockdct_order order, blockdct_image_layout *layout,
                                                     size_t *length) BLOCKDCT_NOEXCEPT;
BLOCKDCT_API blockdct_error blockdct_stack_layout_of(size_t height, size_t width, size_t channels,
                                                     blockdct_order order, blockdct_stack_layout *layout,
                                                     size_t *length) BLOCKDCT_NOEXCEPT;

/** Encodes every plane of `image` into `coef`, block by block: the image padded to whole
 * tiles by repeating its last row and column, minus 128, the forward DCT, and each value
 * Y with its table entry q as round(Y / (8 q)), halves away from zero. `tables` holds
 * table_count tables of 64 values in `table_order`: 1 for every plane, or one for each.
 * An image with no samples writes nothing.
 * Errors, checked in this order: NULL_POINTER, BAD_ORDER, TABLE_COUNT, TOO_LARGE (tables
 * that cannot be addressed), TABLE_VALUES, TOO_LARGE (a layout whose reach cannot be),
 * SHORT_BUFFER (a layout that reaches outside its buffer), OVERLAP (the output and an
 * input). */
BLOCKDCT_API blockdct_error blockdct_encode(int16_t *coef, size_t coef_length, const blockdct_stack_layout *stack,
                                            const uint8_t *image, size_t image_length,
                                            const blockdct_image_layout *layout, const double *tables,
                                            size_t table_count, blockdct_order table_order) BLOCKDCT_NOEXCEPT;

/** Decodes the blocks `coef` into every plane of `image`: each block through the
 * dequantising inverse DCT with its plane's table, cropped to the image. The tables and
 * errors are those of blockdct_encode. blockdct_decode_f64 takes the coefficients as
 * doubles (truncated, and reduced to 16 bits, as the inverse transform reads them). */
BLOCKDCT_API blockdct_error blockdct_decode(uint8_t *image, size_t image_length, const blockdct_image_layout *layout,
                                            const int16_t *coef, size_t coef_length,
                                            const blockdct_stack_layout *stack, const double *tables,
                                            size_t table_count, blockdct_order table_order) BLOCKDCT_NOEXCEPT;
BLOCKDCT_API blockdct_error blockdct_decode_f64(uint8_t *image, size_t image_length,
                                                const blockdct_image_layout *layout, const double *coef,
                                                size_t coef_length, const blockdct_stack_layout *stack,
                                                const double *tables, size_t table_count,
                                                blockdct_order table_order) BLOCKDCT_NOEXCEPT;

/** The size of plane `plane` (0 Y, 1 Cb, 2 Cr) of a height x width image at `subsampling`
 * (either result pointer may be null). Errors: BAD_SUBSAMPLING, SUBSAMPLING_PLANES (a plane
 * beyond 2). */
BLOCKDCT_API blockdct_error blockdct_plane_size(size_t height, size_t width, blockdct_subsampling subsampling,
                                                size_t plane, size_t *plane_height,
                                                size_t *plane_width) BLOCKDCT_NOEXCEPT;

/** Encodes the three planes of `image` (layout->channels is 3) into three stacks: plane p
 * into coef[p], of coef_length[p] elements, laid out by stacks[p] for the plane of
 * blockdct_plane_size(..., p) (each stack's channel_step is not used). Cb and Cr are first
 * downsampled: chroma sample (i, j) is (a + b + 1) >> 1 of samples (i, 2j), (i, 2j + 1) at
 * BLOCKDCT_422, and (a + b + c + d + 2) >> 2 of (2i, 2j), (2i, 2j + 1), (2i + 1, 2j),
 * (2i + 1, 2j + 1) at BLOCKDCT_420, a column or row beyond the image repeating the last.
 * Each plane is then padded to its own block grid and encoded as blockdct_encode encodes a
 * plane, with table p of `tables` (or the one table).
 * Errors, checked in this order: NULL_POINTER, BAD_ORDER, BAD_SUBSAMPLING,
 * SUBSAMPLING_PLANES, TABLE_COUNT (neither 1 nor 3), TOO_LARGE, TABLE_VALUES, TOO_LARGE,
 * SHORT_BUFFER, OVERLAP (an output and an input, or two outputs), as for blockdct_encode. */
BLOCKDCT_API blockdct_error blockdct_encode_subsampled(int16_t *const coef[3], const size_t coef_length[3],
                                                       const blockdct_stack_layout stacks[3], const uint8_t *image,
                                                       size_t image_length, const blockdct_image_layout *layout,
                                                       blockdct_subsampling subsampling, const double *tables,
                                                       size_t table_count,
                                                       blockdct_order table_order) BLOCKDCT_NOEXCEPT;

/** The inverse: each plane decoded from coef[p] at its own size as blockdct_decode decodes
 * a plane, each chroma sample repeated into its 2x1 or 2x2 group and cropped into planes 1
 * and 2 of `image`. Tables and errors as for blockdct_encode_subsampled. */
BLOCKDCT_API blockdct_error blockdct_decode_subsampled(
    uint8_t *image, size_t image_length, const blockdct_image_layout *layout, const int16_t *const coef[3],
    const size_t coef_length[3], const blockdct_stack_layout stacks[3], blockdct_subsampling subsampling,
    const double *tables, size_t table_count, blockdct_order table_order) BLOCKDCT_NOEXCEPT;

/** The stack `in` of an image of height x width x channels, decoded with tables1 (count1:
 * 1 or `channels`) and encoded with tables2 (count2: 1 or `channels`) into `out`: equal to
 * blockdct_decode then blockdct_encode, bit for bit, a block row at a time without the
 * image. Each block is decoded to its samples 0..255, cropped to the image, padded again
 * by repeating its last row and column, and quantised. A subsampled image recompresses
 * plane by plane: call it for each plane with its blockdct_plane_size and 1 channel.
 * Errors: NULL_POINTER, BAD_ORDER, TABLE_COUNT, TOO_LARGE, TABLE_VALUES, TOO_LARGE,
 * SHORT_BUFFER, OVERLAP (`out` and an input). */
BLOCKDCT_API blockdct_error blockdct_recompress(int16_t *out, size_t out_length,
                                                const blockdct_stack_layout *out_stack, const int16_t *in,
                                                size_t in_length, const blockdct_stack_layout *in_stack, size_t height,
                                                size_t width, size_t channels, const double *tables1, size_t count1,
                                                const double *tables2, size_t count2,
                                                blockdct_order table_order) BLOCKDCT_NOEXCEPT;

/** The Annex K table of `kind` at `quality` into out[0..64), in `order`: with
 * s = 5000 / quality below 50 and s = 200 - 2 quality from 50 on, each entry T becomes
 * (T s + 50) / 100, both divisions whole, limited to 1..255. 50 gives the table itself,
 * 100 all ones. Errors: NULL_POINTER, BAD_ORDER, BAD_KIND, BAD_QUALITY, SHORT_BUFFER. */
BLOCKDCT_API blockdct_error blockdct_table(double *out, size_t out_length, int quality, blockdct_table_kind kind,
                                           blockdct_order order) BLOCKDCT_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif /* BLOCKDCT_H */
