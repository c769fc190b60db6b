/* The C interface from C99: its header compiles as C, and a few calls work from C. */
#include <string.h>

#include "blockdct.h"

/* Returns 0 on success, otherwise the number of the first check that failed, 1 to 6. */
int blockdct_called_from_c(void) {
  double q[64], block[64], out[64];
  size_t i;
  blockdct_error e = blockdct_table(q, 64, 50, BLOCKDCT_LUMA, BLOCKDCT_ROW_MAJOR);
  /* Entries 1 and 8 tell the two orders apart: row-major puts the 11 of row 0, column 1 in q[1],
     where column-major would put it in q[8]. */
  if (e != BLOCKDCT_OK || q[0] != 16 || q[1] != 11 || q[8] != 12) return 1;
  for (i = 0; i < 64; ++i) block[i] = 128;
  e = blockdct_fdct(out, 64, block, 64, BLOCKDCT_ROW_MAJOR);
  /* The DC term is the plain sum of the samples, 64 * 128 = 8192. */
  if (e != BLOCKDCT_OK || out[0] != 8192 || out[1] != 0) return 2;
  if (blockdct_fdct(out, 64, block, 63, BLOCKDCT_ROW_MAJOR) != BLOCKDCT_ERROR_BAD_LENGTH) return 3;
  if (strlen(blockdct_error_message(BLOCKDCT_ERROR_BAD_LENGTH)) == 0 || strlen(blockdct_version()) == 0) return 4;
  {
    /* A 1 x 1 YCbCr pixel at 4:2:0, each plane one block, whose DC terms are 8 (v - 128). */
    uint8_t pixel[3] = {200, 100, 128};
    int16_t y[64], cb[64], cr[64];
    int16_t *planes[3];
    size_t lengths[3] = {64, 64, 64}, h = 0, w = 0;
    blockdct_image_layout layout;
    blockdct_stack_layout stacks[3];
    double ones[64];
    planes[0] = y;
    planes[1] = cb;
    planes[2] = cr;
    for (i = 0; i < 64; ++i) ones[i] = 1;
    if (blockdct_plane_size(1, 1, BLOCKDCT_420, 1, &h, &w) != BLOCKDCT_OK || h != 1 || w != 1) return 5;
    e = blockdct_image_layout_of(1, 1, 3, BLOCKDCT_ROW_MAJOR, &layout, NULL);
    /* Stops at the first error and keeps it in e, which then skips the encode and fails the check
       after it. */
    for (i = 0; i < 3 && !e; ++i) e = blockdct_stack_layout_of(1, 1, 1, BLOCKDCT_ROW_MAJOR, &stacks[i], NULL);
    if (!e)
      e = blockdct_encode_subsampled(planes, lengths, stacks, pixel, 3, &layout, BLOCKDCT_420, ones, 1,
                                     BLOCKDCT_ROW_MAJOR);
    /* With a table of ones, 8 (200 - 128) = 576, 8 (100 - 128) = -224 and 8 (128 - 128) = 0. */
    if (e != BLOCKDCT_OK || y[0] != 576 || cb[0] != -224 || cr[0] != 0) return 6;
  }
  return 0;
}
