/* A C program outside the tree, built against an installed blockdct by one line:
 *   cc -std=c99 consumer.c $(pkg-config --cflags --libs blockdct) -o consumer
 * consumer FOLDER checks the worked examples that FOLDER holds (worked_examples_fixture's
 * files: raw little-endian doubles, a block per example, column-major) in both block
 * orders, and a flat image's round trip through the codec. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <blockdct/blockdct.h>

/* An enum constant, because C99 does not accept a const variable as the size of the static array
   in main. */
enum { kMaxExamples = 64 };

/* Failed checks are counted and the run goes on, so one run shows them all. Only bad usage or
   unreadable files stop it early, with status 2. */
static int failures = 0;

/* Returns the number of names, which then decides how many blocks readBlocks expects. A name may
   have at most 126 characters, since each entry also takes the newline and the terminator. */
static size_t readNames(const char *folder, const char *kind, char names[kMaxExamples][128]) {
  char path[4096];
  size_t n = 0;
  FILE *f;
  snprintf(path, sizeof path, "%s/worked_%s.txt", folder, kind);
  f = fopen(path, "r");
  if (!f) {
    fprintf(stderr, "FAILED: cannot read %s\n", path);
    exit(2);
  }
  /* The bound is tested before fgets, so a full array is not written past its end. */
  while (n < kMaxExamples && fgets(names[n], 128, f)) {
    /* strcspn gives the whole length when there is no newline, so a last line without one is kept
       intact. */
    names[n][strcspn(names[n], "\n")] = '\0';
    ++n;
  }
  fclose(f);
  return n;
}

/* The caller frees the result. The bytes are taken as they stand, so the machine must itself store
   doubles in little-endian order. */
static double *readBlocks(const char *folder, const char *kind, const char *field, size_t blocks) {
  char path[4096];
  double *values = malloc(blocks * 64 * sizeof(double));
  FILE *f;
  snprintf(path, sizeof path, "%s/worked_%s_%s.f64", folder, kind, field);
  f = fopen(path, "rb");
  /* A short file fails here as a missing one does, because the count must match exactly; values
     beyond the expected blocks go unnoticed. */
  if (!f || !values || fread(values, sizeof(double), blocks * 64, f) != blocks * 64) {
    fprintf(stderr, "FAILED: cannot read %s\n", path);
    exit(2);
  }
  fclose(f);
  return values;
}

/* The element at row 1, column 2 moves from in[17] to out[10]. The two blocks must not overlap,
   since entries are read after others are written. */
static void transpose(double *out, const double *in) {
  int r, c;
  for (r = 0; r < 8; ++r)
    for (c = 0; c < 8; ++c) out[8 * r + c] = in[r + 8 * c];
}

static void expect(int good, const char *what, const char *example) {
  if (!good) {
    printf("FAILED: %s, %s\n", what, example);
    ++failures;
  }
}

static void expectOk(blockdct_error e, const char *what) {
  if (e != BLOCKDCT_OK) {
    printf("FAILED: %s: %s\n", what, blockdct_error_message(e));
    ++failures;
  }
}

int main(int argc, char **argv) {
  /* Static storage keeps these 8192 bytes off the stack. The inverse examples overwrite the
     forward names. */
  static char names[kMaxExamples][128];
  double out[64], rowIn[64], rowTable[64], rowOut[64], rowExpected[64];
  size_t n, k;
  if (argc != 2) {
    fprintf(stderr, "usage: consumer FOLDER\n");
    return 2;
  }

  n = readNames(argv[1], "forward", names);
  {
    double *in = readBlocks(argv[1], "forward", "in", n), *expected = readBlocks(argv[1], "forward", "expected", n);
    for (k = 0; k < n; ++k) {
      expectOk(blockdct_fdct(out, 64, in + 64 * k, 64, BLOCKDCT_COLUMN_MAJOR), "fdct");
      /* memcmp compares bits, so a zero of the wrong sign counts as a failure. */
      expect(memcmp(out, expected + 64 * k, sizeof out) == 0, "fdct, column-major", names[k]);
      /* Transposing both the input and the expected block turns a column-major example into its
         row-major form, so one set of files serves both orders. */
      transpose(rowIn, in + 64 * k);
      transpose(rowExpected, expected + 64 * k);
      expectOk(blockdct_fdct(rowOut, 64, rowIn, 64, BLOCKDCT_ROW_MAJOR), "fdct");
      expect(memcmp(rowOut, rowExpected, sizeof rowOut) == 0, "fdct, row-major", names[k]);
    }
    free(in);
    free(expected);
  }
  printf("forward: %zu worked examples in both orders\n", n);

  n = readNames(argv[1], "inverse", names);
  {
    double *coef = readBlocks(argv[1], "inverse", "coef", n), *table = readBlocks(argv[1], "inverse", "table", n),
           *expected = readBlocks(argv[1], "inverse", "expected", n);
    for (k = 0; k < n; ++k) {
      expectOk(blockdct_idct(out, 64, coef + 64 * k, 64, table + 64 * k, 64, BLOCKDCT_COLUMN_MAJOR), "idct");
      expect(memcmp(out, expected + 64 * k, sizeof out) == 0, "idct, column-major", names[k]);
      transpose(rowIn, coef + 64 * k);
      transpose(rowTable, table + 64 * k);
      transpose(rowExpected, expected + 64 * k);
      expectOk(blockdct_idct(rowOut, 64, rowIn, 64, rowTable, 64, BLOCKDCT_ROW_MAJOR), "idct");
      expect(memcmp(rowOut, rowExpected, sizeof rowOut) == 0, "idct, row-major", names[k]);
    }
    free(coef);
    free(table);
    free(expected);
  }
  printf("inverse: %zu worked examples in both orders\n", n);

  /* A flat 128 image of 10 x 12 x 3 encodes to zeros and decodes back to itself. */
  {
    blockdct_image_layout image;
    blockdct_stack_layout stack;
    size_t samples = 0, values = 0, i;
    uint8_t pixels[10 * 12 * 3], back[10 * 12 * 3];
    /* 10 x 12 is not a whole number of 8 x 8 blocks: rounding up gives 2 x 2 blocks per channel,
       hence 768 values for 360 samples. */
    int16_t coef[2 * 2 * 3 * 64];
    double q[64];
    expectOk(blockdct_image_layout_of(10, 12, 3, BLOCKDCT_ROW_MAJOR, &image, &samples), "image layout");
    expectOk(blockdct_stack_layout_of(10, 12, 3, BLOCKDCT_ROW_MAJOR, &stack, &values), "stack layout");
    /* The library's lengths must equal the array sizes, because the calls below pass them on as
       the sizes of these buffers. */
    expect(samples == sizeof pixels && values == sizeof coef / sizeof coef[0], "layout lengths", "10 x 12 x 3");
    expectOk(blockdct_table(q, 64, 75, BLOCKDCT_LUMA, BLOCKDCT_ROW_MAJOR), "table");
    memset(pixels, 128, sizeof pixels);
    expectOk(blockdct_encode(coef, values, &stack, pixels, samples, &image, q, 1, BLOCKDCT_ROW_MAJOR), "encode");
    for (i = 0; i < values; ++i) expect(coef[i] == 0, "encode of a flat image", "128 everywhere");
    expectOk(blockdct_decode(back, samples, &image, coef, values, &stack, q, 1, BLOCKDCT_ROW_MAJOR), "decode");
    expect(memcmp(back, pixels, sizeof back) == 0, "decode of zeros", "128 everywhere");
  }
  printf("blockdct %s, kernel %s: %d failed\n", blockdct_version(), blockdct_kernel_name(), failures);
  /* The status is 0 or 1 rather than the count, since a POSIX exit status keeps only 8 bits and
     256 failures would read as success. */
  return failures != 0;
}
