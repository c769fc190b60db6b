/* The C interface from C99: its header compiles as C, and a few calls work from C. */
#include <string.h>

#include "blockdct.h"

int blockdct_called_from_c(void) {
  double q[64], block[64], out[64];
  size_t i;
  blockdct_error e = blockdct_table(q, 64, 50, BLOCKDCT_LUMA, BLOCKDCT_ROW_MAJOR);
  if (e != BLOCKDCT_OK || q[0] != 16 || q[1] != 11 || q[8] != 12) return 1;
  for (i = 0; i < 64; ++i) block[i] = 128;
  e = blockdct_fdct(out, 64, block, 64, BLOCKDCT_ROW_MAJOR);
  if (e != BLOCKDCT_OK || out[0] != 8192 || out[1] != 0) return 2;
  if (blockdct_fdct(out, 64, block, 63, BLOCKDCT_ROW_MAJOR) != BLOCKDCT_ERROR_BAD_LENGTH) return 3;
  if (strlen(blockdct_error_message(BLOCKDCT_ERROR_BAD_LENGTH)) == 0 || strlen(blockdct_version()) == 0) return 4;
  return 0;
}
