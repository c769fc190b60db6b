// The C interface: every entry point called with bad arguments (null pointers, zero and
// huge sizes, bad tables, orders and kinds, overlapping buffers) returns its code, whose
// sentence is the one messages/ states for it, and writes nothing; good calls give the
// C++ interface's results in both block orders, tables in either order and plane by plane.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "blockdct.h"
#include "block_transform.h"
#include "codec.h"
#include "recompress.h"
#include "subsample.h"

// Checks the C functions along four routes. Sentences are compared with those parsed out of the
// .def files; a table of failing calls, each run on newly built Buffers, is matched with expected
// codes and must between them return each code in kCodes; empty and in-place calls must succeed;
// and good calls are compared with the C++ functions or, for recompression, with a decode followed
// by an encode. Helpers build valid layouts and planes, which a case may alter before its call.
// The function declared here has C linkage, and one test expects 0 from it.
extern "C" int blockdct_called_from_c(void);

namespace {

// Reads a whole file. One that cannot be opened gives empty text and no error here;
// statedSentences then finds no entries, which surfaces as a missing key or a wrong count.
std::string fileText(const std::string &path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The lines of a .def file that start with `macro(`, each as its first argument, its
// second (up to a comma or the closing parenthesis) and its quoted sentence, if any.
struct Entry {
  // `sentence` stays empty when the line has no quoted text, as for an entry that borrows another
  // entry's words through `second`.
  std::string first, second, sentence;
};
// Works line by line, so an entry is seen when its macro name starts the line, and its sentence
// when the opening and closing quotes are on that same line. Entries come back in file order,
// duplicates included.
std::vector<Entry> entries(const std::string &text, const std::string &macro) {
  std::vector<Entry> found;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // rfind with position 0 can match at the start of the line alone, which makes it a prefix
    // test. The parenthesis is part of the prefix, so a longer macro name that begins with this
    // one does not match.
    if (line.rfind(macro + "(", 0) != 0) continue;
    const std::string args = line.substr(macro.size() + 1);
    Entry e;
    // An entry is expected to have a comma and a space after its first argument, because the start
    // of the second is counted from there.
    const std::size_t comma = args.find(", ");
    e.first = args.substr(0, comma);
    // For the arguments "A, B)" the comma is at 1, `next` is 3 and `end` is 4, giving "B". Where
    // the second argument is the sentence itself this yields a cut piece, but `second` is read
    // just for the BLOCKDCT_C_PLUGIN_WORDS entries.
    const std::size_t next = comma + 2, end = args.find_first_of(",)", next);
    e.second = args.substr(next, end - next);
    // Taking the first and the last quote keeps commas, parentheses and inner quotes in the
    // sentence. Escapes stay as written, so a backslash in the .def text would not match the
    // compiled string. The test close > open rules out a lone quote.
    const std::size_t open = args.find('"'), close = args.rfind('"');
    if (open != std::string::npos && close > open) e.sentence = args.substr(open + 1, close - open - 1);
    found.push_back(e);
  }
  return found;
}

// The sentences as the .def files state them: each code's name after BLOCKDCT_ERROR_, and
// Success and NoCode, to its sentence.
std::map<std::string, std::string> statedSentences() {
  // The directory macro joins the file name as adjacent string literals, so the build has to
  // define it as a quoted string.
  const std::string plugin = fileText(BLOCKDCT_MESSAGES_DIR "/plugin_refusals.def");
  const std::string c = fileText(BLOCKDCT_MESSAGES_DIR "/c_refusals.def");
  std::map<std::string, std::string> pluginWords, stated;
  // The plugin's sentences are collected first, since some C entries name one of them instead of
  // stating their own.
  for (const Entry &e : entries(plugin, "BLOCKDCT_REFUSAL")) pluginWords[e.first] = e.sentence;
  for (const char *macro : {"BLOCKDCT_C_REFUSAL", "BLOCKDCT_C_TEXT"})
    for (const Entry &e : entries(c, macro)) stated[e.first] = e.sentence;
  // Here `second` is a plugin refusal's name. at() throws when no such refusal exists, so a
  // misspelt name fails the test instead of adding an empty sentence.
  for (const Entry &e : entries(c, "BLOCKDCT_C_PLUGIN_WORDS")) stated[e.first] = pluginWords.at(e.second);
  return stated;
}

// Pairs a code with the key that statedSentences() gives it, which is the enumerator without its
// BLOCKDCT_ERROR_ prefix.
struct Code {
  blockdct_error code;
  const char *name;
};
// A new code needs a row here, a sentence in the .def files and a bad call that returns it: the
// first test compares the number of rows with the number of sentences, and the bad-call test looks
// for each row's code among the results.
const Code kCodes[] = {
    {BLOCKDCT_ERROR_NULL_POINTER, "NULL_POINTER"},
    {BLOCKDCT_ERROR_BAD_LENGTH, "BAD_LENGTH"},
    {BLOCKDCT_ERROR_SHORT_BUFFER, "SHORT_BUFFER"},
    {BLOCKDCT_ERROR_TOO_LARGE, "TOO_LARGE"},
    {BLOCKDCT_ERROR_OVERLAP, "OVERLAP"},
    {BLOCKDCT_ERROR_BAD_ORDER, "BAD_ORDER"},
    {BLOCKDCT_ERROR_SHORT_TABLE, "SHORT_TABLE"},
    {BLOCKDCT_ERROR_TABLE_VALUES, "TABLE_VALUES"},
    {BLOCKDCT_ERROR_TABLE_COUNT, "TABLE_COUNT"},
    {BLOCKDCT_ERROR_BAD_QUALITY, "BAD_QUALITY"},
    {BLOCKDCT_ERROR_BAD_KIND, "BAD_KIND"},
    {BLOCKDCT_ERROR_BAD_SUBSAMPLING, "BAD_SUBSAMPLING"},
    {BLOCKDCT_ERROR_SUBSAMPLING_PLANES, "SUBSAMPLING_PLANES"},
};

TEST(CInterface, EachCodeHasTheSentenceThatMessagesStates) {
  const auto stated = statedSentences();
  // The 13 codes plus Success and NoCode make 15. The check is an ASSERT so that a difference in
  // number stops the test before the lookups below, where at() would throw on a missing name.
  ASSERT_EQ(stated.size(), std::size(kCodes) + 2) << "every code, success and a value that is no code";
  EXPECT_STREQ(blockdct_error_message(BLOCKDCT_OK), stated.at("Success").c_str());
  for (const Code &c : kCodes) EXPECT_STREQ(blockdct_error_message(c.code), stated.at(c.name).c_str()) << c.name;
  // Numbers outside the codes must still give a sentence, the one stated as NoCode. A new code
  // with the value 14 would have to replace that number here.
  for (int notACode : {-1, 14, 1000})
    EXPECT_STREQ(blockdct_error_message(static_cast<blockdct_error>(notACode)), stated.at("NoCode").c_str())
        << notACode;
}

TEST(CInterface, VersionAndKernel) {
  std::string version = fileText(BLOCKDCT_VERSION_FILE);
  // Drops the trailing spaces and line ends of the version file, which the library's string does
  // not have. For blank text the search returns npos, npos + 1 wraps to 0 and the whole text is
  // erased.
  version.erase(version.find_last_not_of(" \n\r") + 1);
  EXPECT_STREQ(blockdct_version(), version.c_str());
  // The kernel may differ from one machine to another, so any of the three names passes.
  const std::string kernel = blockdct_kernel_name();
  EXPECT_TRUE(kernel == "portable" || kernel == "avx2" || kernel == "avx512") << kernel;
}

TEST(CInterface, TheHeaderIsC99) { EXPECT_EQ(blockdct_called_from_c(), 0); }

constexpr double kCanary = -12345.25;
// 0xA5 is also a legal sample, 165, so one equal byte proves nothing by itself. The good-call
// tests fill the C side with it and the C++ side with zeros, and a sample that neither side wrote
// then shows as a difference.
constexpr std::uint8_t kSampleCanary = 0xA5;
constexpr std::int16_t kCoefCanary = -7777;

// The buffers that a call may write or read, filled with canaries (outputs) and values
// (inputs); `untouched` is true while no byte of any has changed.
struct Buffers {
  // Four blocks each. The batch cases pass parts of these, up to 128 values, and move the pointers
  // to make overlaps.
  std::vector<double> out = std::vector<double>(256, kCanary), in = std::vector<double>(256, 3.0);
  // Four tables, so that a call with one table too many for three channels still points at real
  // memory. 16 is a valid entry; a case that needs a bad one writes it before its call.
  std::vector<double> tables = std::vector<double>(64 * 4, 16.0);
  // Exactly the 768 samples of kImage, so a layout that reaches one sample further no longer fits.
  std::vector<std::uint8_t> image = std::vector<std::uint8_t>(16 * 16 * 3, kSampleCanary);
  // Exactly the 12 blocks of kStack. The subsampled cases use the first 384 values for their three
  // planes, and the recompression cases split the buffer into two halves of 384.
  std::vector<std::int16_t> coef = std::vector<std::int16_t>(64 * 4 * 3, kCoefCanary);
  std::vector<double> coefF64 = std::vector<double>(64 * 4 * 3, kCanary);
  Buffers() = default;
  // Byte for byte, so that a NaN equals itself.
  bool untouched(const Buffers &before) const {
    return same(out, before.out) && same(in, before.in) && same(tables, before.tables) && same(image, before.image) &&
           same(coef, before.coef) && same(coefF64, before.coefF64);
  }
  template <class T>
  static bool same(const std::vector<T> &a, const std::vector<T> &b) {
    // The sizes are compared first, so memcmp cannot read past the shorter vector. A comparison by
    // bytes also tells 0.0 from -0.0, which == would not.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
  }
};

// The hosts' layouts of small images, which always exist.
blockdct_image_layout imageLayout(std::size_t h, std::size_t w, std::size_t c, blockdct_order order) {
  blockdct_image_layout l{};
  // Some of these layouts are built while the program's globals are initialised, before a test
  // runs that could report a failure, hence the abort. The null last argument says that the buffer
  // length is not wanted.
  if (blockdct_image_layout_of(h, w, c, order, &l, nullptr) != BLOCKDCT_OK) std::abort();
  return l;
}

blockdct_stack_layout stackLayout(std::size_t h, std::size_t w, std::size_t c, blockdct_order order) {
  blockdct_stack_layout l{};
  if (blockdct_stack_layout_of(h, w, c, order, &l, nullptr) != BLOCKDCT_OK) std::abort();
  return l;
}

// `call` gets buffers that it may edit and returns the code of one C call. `description` labels
// the failure message.
struct BadCall {
  const char *description;
  blockdct_error expected;
  std::function<blockdct_error(Buffers &)> call;
};

// Being a multiple of 64, the length passes the whole-blocks check and the call has to fail on
// size: 2^64 - 64 doubles on a 64-bit platform are more bytes than size_t can count.
constexpr std::size_t kHuge = SIZE_MAX - 63;  // a multiple of 64
// Stands for an order that the library does not know. If an order with this value were added, the
// bad-order cases would become valid calls.
const auto kBad = static_cast<blockdct_order>(2);

// 16 x 16 x 3 images, row-major unless said otherwise: 4 blocks per plane, 12 in all.
const blockdct_image_layout kImage = imageLayout(16, 16, 3, BLOCKDCT_ROW_MAJOR);
// 12 blocks of 64 values are 768, the length of Buffers::coef, so moving `first` by one is enough
// to make the stack too long.
const blockdct_stack_layout kStack = stackLayout(16, 16, 3, BLOCKDCT_ROW_MAJOR);

// Passes the buffers' full lengths and takes the table count separately, so a case can vary one
// layout or the count and leave the other arguments valid. The coefficients are the output.
blockdct_error encode(Buffers &b, const blockdct_image_layout &image = kImage,
                      const blockdct_stack_layout &stack = kStack, std::size_t tables = 1) {
  return blockdct_encode(b.coef.data(), b.coef.size(), &stack, b.image.data(), b.image.size(), &image, b.tables.data(),
                         tables, BLOCKDCT_ROW_MAJOR);
}

// The same arguments with the roles of image and coefficients exchanged: the image is now the
// output.
blockdct_error decode(Buffers &b, const blockdct_image_layout &image = kImage,
                      const blockdct_stack_layout &stack = kStack, std::size_t tables = 1) {
  return blockdct_decode(b.image.data(), b.image.size(), &image, b.coef.data(), b.coef.size(), &stack, b.tables.data(),
                         tables, BLOCKDCT_ROW_MAJOR);
}

// The layout is taken by value, so the edit changes a copy and kImage stays valid for the cases
// that follow.
blockdct_image_layout withImage(blockdct_image_layout l, const std::function<void(blockdct_image_layout &)> &edit) {
  edit(l);
  return l;
}

// Works as withImage does, on a copy of a stack layout.
blockdct_stack_layout withStack(blockdct_stack_layout l, const std::function<void(blockdct_stack_layout &)> &edit) {
  edit(l);
  return l;
}

// The three planes' stacks of the 16 x 16 x 3 image at 4:2:0, row-major, in b.coef: Y's 4
// blocks, then Cb's and Cr's one each.
struct Planes {
  // The three arrays go together by index, 0 for Y, 1 for Cb and 2 for Cr. The pointers refer into
  // a Buffers and are good for as long as that object lives.
  std::int16_t *coef[3];
  std::size_t length[3];
  blockdct_stack_layout stacks[3];
};
Planes planes420(Buffers &b) {
  // At 4:2:0 the chroma planes of a 16 x 16 image are 8 x 8, one block each, and Cb and Cr can
  // share one layout because each has its own pointer.
  const blockdct_stack_layout y = stackLayout(16, 16, 1, BLOCKDCT_ROW_MAJOR),
                              c = stackLayout(8, 8, 1, BLOCKDCT_ROW_MAJOR);
  // Y takes values 0 to 255, Cb 256 to 319 and Cr 320 to 383. The planes touch without
  // overlapping, so a plane moved onto its neighbour is the sole cause of an overlap.
  return {{b.coef.data(), b.coef.data() + 256, b.coef.data() + 320}, {256, 64, 64}, {y, c, c}};
}
// Edits a copy of the planes. The copied pointers still lead into the caller's buffers.
Planes withPlanes(Planes p, const std::function<void(Planes &)> &edit) {
  edit(p);
  return p;
}

// Writes three planes from the one interleaved image. The defaults describe a valid call, and a
// case replaces the argument that it tests.
blockdct_error encode420(Buffers &b, const Planes &p, const blockdct_image_layout &image = kImage,
                         blockdct_subsampling s = BLOCKDCT_420, std::size_t tables = 1) {
  return blockdct_encode_subsampled(p.coef, p.length, p.stacks, b.image.data(), b.image.size(), &image, s,
                                    b.tables.data(), tables, BLOCKDCT_ROW_MAJOR);
}
blockdct_error decode420(Buffers &b, const Planes &p, const blockdct_image_layout &image = kImage,
                         blockdct_subsampling s = BLOCKDCT_420, std::size_t tables = 1) {
  // Copies the three pointers into an array of pointers to const. The values stay where they are,
  // so the decode reads the planes' own memory and the overlap checks see the real addresses.
  const std::int16_t *coef[3] = {p.coef[0], p.coef[1], p.coef[2]};
  return blockdct_decode_subsampled(b.image.data(), b.image.size(), &image, coef, p.length, p.stacks, s,
                                    b.tables.data(), tables, BLOCKDCT_ROW_MAJOR);
}

// Recompression of the stack of a 16 x 8 x 3 image, 6 blocks: b.coef's first 384 values
// into its last 384.
const blockdct_stack_layout kStack3 = stackLayout(16, 8, 3, BLOCKDCT_ROW_MAJOR);
// The output pointer is a parameter so that cases can pass null or an overlapping place;
// b.coef.data() + 384 is the valid one. A null `tables2` means the same tables as for the first
// step, of which b.tables holds enough for the default count of three.
blockdct_error recompress(Buffers &b, std::int16_t *out, std::size_t count1 = 1, std::size_t count2 = 3,
                          const double *tables2 = nullptr, std::size_t height = 16) {
  // Both lengths are fixed at 384, the 6 blocks x 64 values of kStack3, whatever `height` says, so
  // an oversized height reaches the library's own size check.
  return blockdct_recompress(out, 384, &kStack3, b.coef.data(), 384, &kStack3, height, 8, 3, b.tables.data(), count1,
                             tables2 ? tables2 : b.tables.data(), count2, BLOCKDCT_ROW_MAJOR);
}

// Refused by the subsampled calls and by blockdct_plane_size. A fourth subsampling with this value
// would make these cases valid.
const auto kBadSubsampling = static_cast<blockdct_subsampling>(3);

// Each row names the code that its call must return, so the other arguments should stay valid, or
// their checks could answer first. Where two checks could apply, the row also settles which one
// wins. A bad length or layout must be refused before memory is used, since some describe far more
// than the buffers hold.
const std::vector<BadCall> &badCalls() {
  static const std::vector<BadCall> calls = {
      // The batch forward transform.
      {"fdct: null out", BLOCKDCT_ERROR_NULL_POINTER,
       [](Buffers &b) { return blockdct_fdct(nullptr, 64, b.in.data(), 64, BLOCKDCT_COLUMN_MAJOR); }},
      {"fdct: null in", BLOCKDCT_ERROR_NULL_POINTER,
       [](Buffers &b) { return blockdct_fdct(b.out.data(), 64, nullptr, 64, BLOCKDCT_ROW_MAJOR); }},
      {"fdct: bad order", BLOCKDCT_ERROR_BAD_ORDER,
       [](Buffers &b) { return blockdct_fdct(b.out.data(), 64, b.in.data(), 64, kBad); }},
      {"fdct: 63 values", BLOCKDCT_ERROR_BAD_LENGTH,
       [](Buffers &b) { return blockdct_fdct(b.out.data(), 64, b.in.data(), 63, BLOCKDCT_COLUMN_MAJOR); }},
      {"fdct: 65 values", BLOCKDCT_ERROR_BAD_LENGTH,
       [](Buffers &b) { return blockdct_fdct(b.out.data(), 128, b.in.data(), 65, BLOCKDCT_COLUMN_MAJOR); }},
      {"fdct: SIZE_MAX - 63 values", BLOCKDCT_ERROR_TOO_LARGE,
       [](Buffers &b) { return blockdct_fdct(b.out.data(), kHuge, b.in.data(), kHuge, BLOCKDCT_COLUMN_MAJOR); }},
      {"fdct: out of 0 for 64", BLOCKDCT_ERROR_SHORT_BUFFER,
       [](Buffers &b) { return blockdct_fdct(b.out.data(), 0, b.in.data(), 64, BLOCKDCT_COLUMN_MAJOR); }},
      {"fdct: out of 127 for 128", BLOCKDCT_ERROR_SHORT_BUFFER,
       [](Buffers &b) { return blockdct_fdct(b.out.data(), 127, b.in.data(), 128, BLOCKDCT_ROW_MAJOR); }},
      {"fdct: out one value past in", BLOCKDCT_ERROR_OVERLAP,
       [](Buffers &b) { return blockdct_fdct(b.in.data() + 1, 128, b.in.data(), 128, BLOCKDCT_COLUMN_MAJOR); }},
      {"fdct: out one block before in", BLOCKDCT_ERROR_OVERLAP,
       [](Buffers &b) { return blockdct_fdct(b.in.data(), 128, b.in.data() + 64, 128, BLOCKDCT_ROW_MAJOR); }},
      // The batch inverse transform.
      {"idct: null out", BLOCKDCT_ERROR_NULL_POINTER,
       [](Buffers &b) {
         // The null pointer comes with a length of 64. With a length of 0 it is accepted, as
         // EmptyAndInPlaceCallsSucceed shows.
         return blockdct_idct(nullptr, 64, b.in.data(), 64, b.tables.data(), 64, BLOCKDCT_COLUMN_MAJOR);
       }},
      {"idct: null coef", BLOCKDCT_ERROR_NULL_POINTER,
       [](Buffers &b) {
         return blockdct_idct(b.out.data(), 64, nullptr, 64, b.tables.data(), 64, BLOCKDCT_COLUMN_MAJOR);
       }},
      {"idct: null table", BLOCKDCT_ERROR_NULL_POINTER,
       [](Buffers &b) {
         return blockdct_idct(b.out.data(), 64, b.in.data(), 64, nullptr, 64, BLOCKDCT_COLUMN_MAJOR);
       }},
      {"idct: bad order", BLOCKDCT_ERROR_BAD_ORDER,
       [](Buffers &b) { return blockdct_idct(b.out.data(), 64, b.in.data(), 64, b.tables.data(), 64, kBad); }},
      {"idct: 100 values", BLOCKDCT_ERROR_BAD_LENGTH,
       [](Buffers &b) {
         // 100 is not a multiple of 64. The output has room for two blocks, so its size cannot be
         // the reason for the refusal.
         return blockdct_idct(b.out.data(), 128, b.in.data(), 100, b.tables.data(), 64, BLOCKDCT_ROW_MAJOR);
       }},
      {"idct: SIZE_MAX - 63 values", BLOCKDCT_ERROR_TOO_LARGE,
       [](Buffers &b) {
         // Both lengths are the huge one, which keeps the output from being too short for the
         // input.
         return blockdct_idct(b.out.data(), kHuge, b.in.data(), kHuge, b.tables.data(), 64, BLOCKDCT_COLUMN_MAJOR);
       }},
      {"idct: table of 63", BLOCKDCT_ERROR_SHORT_TABLE,
       [](Buffers &b) {
         // One value short of a table. The table's length has a code of its own, apart from the
         // one for short buffers.
         return blockdct_idct(b.out.data(), 64, b.in.data(), 64, b.tables.data(), 63, BLOCKDCT_COLUMN_MAJOR);
       }},
      {"idct: null table of 0", BLOCKDCT_ERROR_SHORT_TABLE,
       [](Buffers &b) { return blockdct_idct(b.out.data(), 64, b.in.data(), 64, nullptr, 0, BLOCKDCT_COLUMN_MAJOR); }},
      {"idct: out of 64 for 128", BLOCKDCT_ERROR_SHORT_BUFFER,
       [](Buffers &b) {
         return blockdct_idct(b.out.data(), 64, b.in.data(), 128, b.tables.data(), 64, BLOCKDCT_ROW_MAJOR);
       }},
      {"idct: out overlaps coef", BLOCKDCT_ERROR_OVERLAP,
       [](Buffers &b) {
         // An offset of 8 leaves 56 values shared. Equal pointers are allowed and separate ranges
         // are allowed; a partial overlap is neither.
         return blockdct_idct(b.in.data() + 8, 64, b.in.data(), 64, b.tables.data(), 64, BLOCKDCT_COLUMN_MAJOR);
       }},
      {"idct: out overlaps the table's last value", BLOCKDCT_ERROR_OVERLAP,
       [](Buffers &b) {
         // The output begins at the table's last value, so a single shared double has to be
         // noticed.
         return blockdct_idct(b.tables.data() + 63, 64, b.in.data(), 64, b.tables.data(), 64, BLOCKDCT_COLUMN_MAJOR);
       }},
      {"idct: out is the table", BLOCKDCT_ERROR_OVERLAP,
       [](Buffers &b) {
         // Working in place is allowed for the coefficients but not for the table, even when the
         // pointers are equal.
         return blockdct_idct(b.tables.data(), 64, b.in.data(), 64, b.tables.data(), 64, BLOCKDCT_ROW_MAJOR);
       }},
      // The layouts.
      {"image layout: bad order", BLOCKDCT_ERROR_BAD_ORDER,
       [](Buffers &) { return blockdct_image_layout_of(8, 8, 1, kBad, nullptr, nullptr); }},
      {"image layout: SIZE_MAX rows", BLOCKDCT_ERROR_TOO_LARGE,
       [](Buffers &) { return blockdct_image_layout_of(SIZE_MAX, 1, 1, BLOCKDCT_ROW_MAJOR, nullptr, nullptr); }},
      {"image layout: 2^32 x 2^32 x 1", BLOCKDCT_ERROR_TOO_LARGE,
       [](Buffers &) {
         // The product of the two sizes is exactly 2^64, or 2^32 where size_t has 32 bits. It
         // would wrap to 0 if multiplied unchecked and make the image look empty.
         const std::size_t big = sizeof(std::size_t) > 4 ? std::size_t{1} << 32 : std::size_t{1} << 16;
         return blockdct_image_layout_of(big, big, 1, BLOCKDCT_COLUMN_MAJOR, nullptr, nullptr);
       }},
      {"stack layout: bad order", BLOCKDCT_ERROR_BAD_ORDER,
       [](Buffers &) { return blockdct_stack_layout_of(8, 8, 1, kBad, nullptr, nullptr); }},
      {"stack layout: SIZE_MAX channels", BLOCKDCT_ERROR_TOO_LARGE,
       [](Buffers &) { return blockdct_stack_layout_of(8, 8, SIZE_MAX, BLOCKDCT_ROW_MAJOR, nullptr, nullptr); }},
      // Encode.
      {"encode: null coef", BLOCKDCT_ERROR_NULL_POINTER,
       [](Buffers &b) {
         // The length of 10 is too short for kStack as well, yet the null pointer is what must be
         // reported, because the length is not 0.
         return blockdct_encode(nullptr, 10, &kStack, b.image.data(), b.image.size(), &kImage, b.tables.data(), 1,
                                BLOCKDCT_ROW_MAJOR);
       }},
      {"encode: null image", BLOCKDCT_ERROR_NULL_POINTER,
       [](Buffers &b) {
         return blockdct_encode(b.coef.data(), b.coef.size(), &kStack, nullptr, 1, &kImage, b.tables.data(), 1,
                                BLOCKDCT_ROW_MAJOR);
       }},
      {"encode: null tables", BLOCKDCT_ERROR_NULL_POINTER,
       [](Buffers &b) {
         return blockdct_encode(b.coef.data(), b.coef.size(), &kStack, b.image.data(), b.image.size(), &kImage,
                                nullptr, 1, BLOCKDCT_ROW_MAJOR);
       }},
      {"encode: null stack layout", BLOCKDCT_ERROR_NULL_POINTER,
       [](Buffers &b) {
         return blockdct_encode(b.coef.data(), b.coef.size(), nullptr, b.image.data(), b.image.size(), &kImage,
                                b.tables.data(), 1, BLOCKDCT_ROW_MAJOR);
       }},
      {"encode: null image layout", BLOCKDCT_ERROR_NULL_POINTER,
       [](Buffers &b) {
         return blockdct_encode(b.coef.data(), b.coef.size(), &kStack, b.image.data(), b.image.size(), nullptr,
                                b.tables.data(), 1, BLOCKDCT_ROW_MAJOR);
       }},
      {"encode: bad table order", BLOCKDCT_ERROR_BAD_ORDER,
       [](Buffers &b) {
         // The order argument describes the tables. Both layouts were built with a valid order and
         // are not in question.
         return blockdct_encode(b.coef.data(), b.coef.size(), &kStack, b.image.data(), b.image.size(), &kImage,
                                b.tables.data(), 1, kBad);
       }},
      {"encode: 0 tables", BLOCKDCT_ERROR_TABLE_COUNT, [](Buffers &b) { return encode(b, kImage, kStack, 0); }},
      {"encode: 2 tables for 3 channels", BLOCKDCT_ERROR_TABLE_COUNT,
       [](Buffers &b) { return encode(b, kImage, kStack, 2); }},
      {"encode: SIZE_MAX tables for as many channels", BLOCKDCT_ERROR_TOO_LARGE,
       [](Buffers &b) {
         // The channel count is raised along with the table count, so the two agree and the count
         // check passes. SIZE_MAX tables of 64 values cannot be counted in a size_t.
         return encode(b, withImage(kImage, [](blockdct_image_layout &l) { l.channels = SIZE_MAX; }), kStack,
                       SIZE_MAX);
       }},
      {"encode: a table entry 0", BLOCKDCT_ERROR_TABLE_VALUES,
       [](Buffers &b) {
         // The smallest valid entry is 1, so zero is just outside the range.
         b.tables[5] = 0;
         return encode(b);
       }},
      {"encode: a NaN entry in the third table", BLOCKDCT_ERROR_TABLE_VALUES,
       [](Buffers &b) {
         // Index 191 is the last value of the third table. The case passes three tables, so the
         // check has to run to the very end.
         b.tables[128 + 63] = std::nan("");
         return encode(b, kImage, kStack, 3);
       }},
      {"encode: a table entry 65536", BLOCKDCT_ERROR_TABLE_VALUES,
       [](Buffers &b) {
         // One more than 65535, the largest value of 16 bits.
         b.tables[0] = 65536;
         return encode(b);
       }},
      {"encode: a table entry 1.5", BLOCKDCT_ERROR_TABLE_VALUES,
       [](Buffers &b) {
         // Within the range but not whole. At index 63 it also takes a check of the whole table to
         // find it.
         b.tables[63] = 1.5;
         return encode(b);
       }},
      {"encode: SIZE_MAX x SIZE_MAX image", BLOCKDCT_ERROR_TOO_LARGE,
       [](Buffers &b) {
         return encode(b, withImage(kImage, [](blockdct_image_layout &l) { l.height = l.width = SIZE_MAX; }));
       }},
      {"encode: a row step that spans more than a step holds", BLOCKDCT_ERROR_TOO_LARGE,
       [](Buffers &b) {
         // 16 rows are 15 steps apart, and 15 / 8 of PTRDIFF_MAX does not fit a ptrdiff_t.
         return encode(b, withImage(kImage, [](blockdct_image_layout &l) { l.row_step = PTRDIFF_MAX / 8; }));
       }},
      {"encode: the smallest block step", BLOCKDCT_ERROR_TOO_LARGE,
       [](Buffers &b) {
         // PTRDIFF_MIN has no positive counterpart, so taking its size by negation would overflow.
         // The two block rows of a 16-row image make the step count.
         return encode(b, kImage, withStack(kStack, [](blockdct_stack_layout &l) { l.block_row_step = PTRDIFF_MIN; }));
       }},
      {"encode: image one sample short", BLOCKDCT_ERROR_SHORT_BUFFER,
       [](Buffers &b) {
         // The layout's last sample is at index 767, so 768 samples are needed and 767 are given.
         return blockdct_encode(b.coef.data(), b.coef.size(), &kStack, b.image.data(), 16 * 16 * 3 - 1, &kImage,
                                b.tables.data(), 1, BLOCKDCT_ROW_MAJOR);
       }},
      {"encode: coefficients one value short", BLOCKDCT_ERROR_SHORT_BUFFER,
       [](Buffers &b) {
         return blockdct_encode(b.coef.data(), 64 * 12 - 1, &kStack, b.image.data(), b.image.size(), &kImage,
                                b.tables.data(), 1, BLOCKDCT_ROW_MAJOR);
       }},
      {"encode: coefficients of length 0", BLOCKDCT_ERROR_SHORT_BUFFER,
       [](Buffers &b) {
         // A null pointer with a length of 0 counts as an empty buffer, so the code is the one for
         // a short buffer and not for a null pointer, unlike the case with length 10.
         return blockdct_encode(nullptr, 0, &kStack, b.image.data(), b.image.size(), &kImage, b.tables.data(), 1,
                                BLOCKDCT_ROW_MAJOR);
       }},
      {"encode: a negative step from the first sample", BLOCKDCT_ERROR_SHORT_BUFFER,
       [](Buffers &b) {
         // `first` is left as it was, so the later columns would lie before the start of the
         // buffer. That gets the same code as running past its end.
         return encode(b, withImage(kImage, [](blockdct_image_layout &l) { l.col_step = -l.col_step; }));
       }},
      {"encode: the first sample past the end", BLOCKDCT_ERROR_SHORT_BUFFER,
       [](Buffers &b) {
         // Index 768 is one past the last sample, so even the first sample lies outside.
         return encode(b, withImage(kImage, [](blockdct_image_layout &l) { l.first = 16 * 16 * 3; }));
       }},
      {"encode: coefficients over the image", BLOCKDCT_ERROR_OVERLAP,
       [](Buffers &b) {
         // The image is bytes 0 to 63 of the tables' memory and the coefficients are bytes 32 to
         // 159, so they share 32 bytes.
         auto *coef = reinterpret_cast<std::int16_t *>(b.tables.data());
         const blockdct_image_layout one = imageLayout(8, 8, 1, BLOCKDCT_ROW_MAJOR);
         const blockdct_stack_layout stack = stackLayout(8, 8, 1, BLOCKDCT_ROW_MAJOR);
         // The table comes from double 128, byte 1024, clear of both ranges, so the overlap of
         // image and coefficients is the one that counts.
         return blockdct_encode(coef + 16, 64, &stack, reinterpret_cast<const std::uint8_t *>(coef), 64, &one,
                                b.tables.data() + 128, 1, BLOCKDCT_ROW_MAJOR);
       }},
      {"encode: coefficients over the tables", BLOCKDCT_ERROR_OVERLAP,
       [](Buffers &b) {
         // 768 coefficients take 1536 bytes from the start of the tables. The table in use is
         // bytes 512 to 1023, wholly inside them.
         return blockdct_encode(reinterpret_cast<std::int16_t *>(b.tables.data()), 64 * 12, &kStack, b.image.data(),
                                b.image.size(), &kImage, b.tables.data() + 64, 1, BLOCKDCT_ROW_MAJOR);
       }},
      // Decode, from int16 and from doubles.
      {"decode: null image", BLOCKDCT_ERROR_NULL_POINTER,
       [](Buffers &b) {
         return blockdct_decode(nullptr, 1, &kImage, b.coef.data(), b.coef.size(), &kStack, b.tables.data(), 1,
                                BLOCKDCT_ROW_MAJOR);
       }},
      {"decode: null coef", BLOCKDCT_ERROR_NULL_POINTER,
       [](Buffers &b) {
         // As with the encoder, a nonzero length makes the null pointer the fault, although 5
         // values would be too few too.
         return blockdct_decode(b.image.data(), b.image.size(), &kImage, nullptr, 5, &kStack, b.tables.data(), 1,
                                BLOCKDCT_ROW_MAJOR);
       }},
      {"decode: null layouts", BLOCKDCT_ERROR_NULL_POINTER,
       [](Buffers &b) {
         return blockdct_decode(b.image.data(), b.image.size(), nullptr, b.coef.data(), b.coef.size(), nullptr,
                                b.tables.data(), 1, BLOCKDCT_ROW_MAJOR);
       }},
      {"decode_f64: null tables", BLOCKDCT_ERROR_NULL_POINTER,
       [](Buffers &b) {
         // The variant that reads doubles goes through cases of its own for null tables, table
         // order and overlap.
         return blockdct_decode_f64(b.image.data(), b.image.size(), &kImage, b.coefF64.data(), b.coefF64.size(),
                                    &kStack, nullptr, 3, BLOCKDCT_COLUMN_MAJOR);
       }},
      {"decode_f64: bad table order", BLOCKDCT_ERROR_BAD_ORDER,
       [](Buffers &b) {
         return blockdct_decode_f64(b.image.data(), b.image.size(), &kImage, b.coefF64.data(), b.coefF64.size(),
                                    &kStack, b.tables.data(), 1, kBad);
       }},
      {"decode: 4 tables for 3 channels", BLOCKDCT_ERROR_TABLE_COUNT,
       [](Buffers &b) { return decode(b, kImage, kStack, 4); }},
      {"decode: a negative table entry", BLOCKDCT_ERROR_TABLE_VALUES,
       [](Buffers &b) {
         // Index 71 is in the second table, which is read because three tables are passed.
         b.tables[64 + 7] = -16;
         return decode(b, kImage, kStack, 3);
       }},
      {"decode: an infinite table entry", BLOCKDCT_ERROR_TABLE_VALUES,
       [](Buffers &b) {
         b.tables[1] = HUGE_VAL;
         return decode(b);
       }},
      {"decode: 2^62 rows", BLOCKDCT_ERROR_TOO_LARGE,
       [](Buffers &b) {
         // Rows of 48 samples each make about 12 times as many samples as size_t can count.
         return decode(b, withImage(kImage, [](blockdct_image_layout &l) { l.height = SIZE_MAX / 4; }));
       }},
      {"decode: steps whose sum leaves a step", BLOCKDCT_ERROR_TOO_LARGE,
       [](Buffers &b) {
         // Seven steps of PTRDIFF_MAX / 7 just fit a ptrdiff_t, so either step passes alone. The
         // last value of a block needs seven of both, about twice the limit, so the sum has to be
         // checked and not just the products.
         return decode(b, kImage, withStack(kStack, [](blockdct_stack_layout &l) {
                         l.row_step = PTRDIFF_MAX / 7;
                         l.col_step = PTRDIFF_MAX / 7;
                       }));
       }},
      {"decode: image of length 0", BLOCKDCT_ERROR_SHORT_BUFFER,
       [](Buffers &b) {
         return blockdct_decode(b.image.data(), 0, &kImage, b.coef.data(), b.coef.size(), &kStack, b.tables.data(), 1,
                                BLOCKDCT_ROW_MAJOR);
       }},
      {"decode: a stack that starts too far in", BLOCKDCT_ERROR_SHORT_BUFFER,
       [](Buffers &b) { return decode(b, kImage, withStack(kStack, [](blockdct_stack_layout &l) { l.first = 1; })); }},
      {"decode: image over the coefficients", BLOCKDCT_ERROR_OVERLAP,
       [](Buffers &b) {
         // The coefficients take 1536 bytes and the image is bytes 100 to 867 of them. The ranges
         // are compared in bytes, as the element sizes differ.
         auto *bytes = reinterpret_cast<std::uint8_t *>(b.coef.data());
         return blockdct_decode(bytes + 100, b.image.size(), &kImage, b.coef.data(), 64 * 12, &kStack, b.tables.data(),
                                1, BLOCKDCT_ROW_MAJOR);
       }},
      {"decode_f64: image over the tables", BLOCKDCT_ERROR_OVERLAP,
       [](Buffers &b) {
         // The image covers doubles 64 to 159, the second table and half of the third. It misses
         // the first, so a check of one table would not see the overlap.
         return blockdct_decode_f64(reinterpret_cast<std::uint8_t *>(b.tables.data() + 64), 16 * 16 * 3, &kImage,
                                    b.coefF64.data(), b.coefF64.size(), &kStack, b.tables.data(), 3,
                                    BLOCKDCT_ROW_MAJOR);
       }},
      // Subsampled encode and decode.
      {"encode_subsampled: null planes", BLOCKDCT_ERROR_NULL_POINTER,
       [](Buffers &b) {
         const Planes p = planes420(b);
         // Here the array of plane pointers is null. The next case passes a valid array in which
         // one plane is null.
         return blockdct_encode_subsampled(nullptr, p.length, p.stacks, b.image.data(), b.image.size(), &kImage,
                                           BLOCKDCT_420, b.tables.data(), 1, BLOCKDCT_ROW_MAJOR);
       }},
      {"encode_subsampled: a null Cr of 64", BLOCKDCT_ERROR_NULL_POINTER,
       [](Buffers &b) { return encode420(b, withPlanes(planes420(b), [](Planes &p) { p.coef[2] = nullptr; })); }},
      {"encode_subsampled: bad table order", BLOCKDCT_ERROR_BAD_ORDER,
       [](Buffers &b) {
         const Planes p = planes420(b);
         return blockdct_encode_subsampled(p.coef, p.length, p.stacks, b.image.data(), b.image.size(), &kImage,
                                           BLOCKDCT_420, b.tables.data(), 1, kBad);
       }},
      {"encode_subsampled: subsampling 3", BLOCKDCT_ERROR_BAD_SUBSAMPLING,
       [](Buffers &b) { return encode420(b, planes420(b), kImage, kBadSubsampling); }},
      {"encode_subsampled: an image of 2 channels", BLOCKDCT_ERROR_SUBSAMPLING_PLANES,
       [](Buffers &b) {
         return encode420(b, planes420(b), withImage(kImage, [](blockdct_image_layout &l) { l.channels = 2; }));
       }},
      {"encode_subsampled: 4:4:4 of 1 channel", BLOCKDCT_ERROR_SUBSAMPLING_PLANES,
       [](Buffers &b) {
         // Three channels are required even at 4:4:4, where no plane is reduced.
         return encode420(b, planes420(b), imageLayout(16, 16, 1, BLOCKDCT_ROW_MAJOR), BLOCKDCT_444);
       }},
      {"encode_subsampled: 2 tables", BLOCKDCT_ERROR_TABLE_COUNT,
       [](Buffers &b) { return encode420(b, planes420(b), kImage, BLOCKDCT_420, 2); }},
      {"encode_subsampled: a table entry of 0 in the third table", BLOCKDCT_ERROR_TABLE_VALUES,
       [](Buffers &b) {
         // The third table's entry 5 is read because the call passes three tables.
         b.tables[128 + 5] = 0;
         return encode420(b, planes420(b), kImage, BLOCKDCT_420, 3);
       }},
      {"encode_subsampled: 2^62 rows", BLOCKDCT_ERROR_TOO_LARGE,
       [](Buffers &b) {
         return encode420(b, planes420(b),
                          withImage(kImage, [](blockdct_image_layout &l) { l.height = SIZE_MAX / 4; }));
       }},
      {"encode_subsampled: a Cb stack whose steps leave a step", BLOCKDCT_ERROR_TOO_LARGE,
       [](Buffers &b) {
         // The rows of a block are up to seven steps apart, and 7 / 4 of PTRDIFF_MAX does not fit.
         // The fault is in the second plane, so each plane's layout has to be checked.
         return encode420(b, withPlanes(planes420(b), [](Planes &p) { p.stacks[1].row_step = PTRDIFF_MAX / 4; }));
       }},
      {"encode_subsampled: Cb of 63", BLOCKDCT_ERROR_SHORT_BUFFER,
       [](Buffers &b) { return encode420(b, withPlanes(planes420(b), [](Planes &p) { p.length[1] = 63; })); }},
      {"encode_subsampled: Y's stack at 4:2:2 is Cb's at 4:2:0, too small", BLOCKDCT_ERROR_SHORT_BUFFER,
       [](Buffers &b) { return encode420(b, planes420(b), kImage, BLOCKDCT_422); }},
      {"encode_subsampled: Cr is Cb", BLOCKDCT_ERROR_OVERLAP,
       [](Buffers &b) { return encode420(b, withPlanes(planes420(b), [](Planes &p) { p.coef[2] = p.coef[1]; })); }},
      {"encode_subsampled: Y over the image", BLOCKDCT_ERROR_OVERLAP,
       [](Buffers &b) {
         // Y's 256 values would take bytes 2 to 513 of the image's 768. The lambda captures `b`
         // because the new pointer leads into the same buffers that the call then uses.
         return encode420(b, withPlanes(planes420(b), [&b](Planes &p) {
                            p.coef[0] = reinterpret_cast<std::int16_t *>(b.image.data() + 2);
                          }));
       }},
      {"decode_subsampled: null layout", BLOCKDCT_ERROR_NULL_POINTER,
       [](Buffers &b) {
         const Planes p = planes420(b);
         const std::int16_t *coef[3] = {p.coef[0], p.coef[1], p.coef[2]};
         return blockdct_decode_subsampled(b.image.data(), b.image.size(), nullptr, coef, p.length, p.stacks,
                                           BLOCKDCT_420, b.tables.data(), 1, BLOCKDCT_ROW_MAJOR);
       }},
      {"decode_subsampled: subsampling -1", BLOCKDCT_ERROR_BAD_SUBSAMPLING,
       [](Buffers &b) { return decode420(b, planes420(b), kImage, static_cast<blockdct_subsampling>(-1)); }},
      {"decode_subsampled: an image of 4 channels", BLOCKDCT_ERROR_SUBSAMPLING_PLANES,
       [](Buffers &b) { return decode420(b, planes420(b), imageLayout(8, 8, 4, BLOCKDCT_ROW_MAJOR)); }},
      {"decode_subsampled: image of 767 samples", BLOCKDCT_ERROR_SHORT_BUFFER,
       [](Buffers &b) {
         const Planes p = planes420(b);
         const std::int16_t *coef[3] = {p.coef[0], p.coef[1], p.coef[2]};
         // One sample fewer than the 16 x 16 x 3 that kImage reaches.
         return blockdct_decode_subsampled(b.image.data(), 767, &kImage, coef, p.length, p.stacks, BLOCKDCT_420,
                                           b.tables.data(), 1, BLOCKDCT_ROW_MAJOR);
       }},
      {"decode_subsampled: image over Cr", BLOCKDCT_ERROR_OVERLAP,
       [](Buffers &b) {
         const Planes p = planes420(b);
         const std::int16_t *coef[3] = {p.coef[0], p.coef[1], p.coef[2]};
         // 768 bytes from the start of b.coef cover Y's 512 bytes and the 128 each of Cb and Cr,
         // ending exactly where Cr ends.
         return blockdct_decode_subsampled(reinterpret_cast<std::uint8_t *>(b.coef.data()), 768, &kImage, coef,
                                           p.length, p.stacks, BLOCKDCT_420, b.tables.data(), 1, BLOCKDCT_ROW_MAJOR);
       }},
      {"decode_subsampled: image over the tables", BLOCKDCT_ERROR_OVERLAP,
       [](Buffers &b) {
         const Planes p = planes420(b);
         const std::int16_t *coef[3] = {p.coef[0], p.coef[1], p.coef[2]};
         // The image takes the first 768 bytes of the 1536 that three tables occupy.
         return blockdct_decode_subsampled(reinterpret_cast<std::uint8_t *>(b.tables.data()), 768, &kImage, coef,
                                           p.length, p.stacks, BLOCKDCT_420, b.tables.data(), 3, BLOCKDCT_ROW_MAJOR);
       }},
      {"plane_size: plane 3", BLOCKDCT_ERROR_SUBSAMPLING_PLANES,
       [](Buffers &) { return blockdct_plane_size(16, 16, BLOCKDCT_420, 3, nullptr, nullptr); }},
      {"plane_size: subsampling 3", BLOCKDCT_ERROR_BAD_SUBSAMPLING,
       [](Buffers &) { return blockdct_plane_size(16, 16, kBadSubsampling, 1, nullptr, nullptr); }},
      // Recompression.
      {"recompress: null out", BLOCKDCT_ERROR_NULL_POINTER, [](Buffers &b) { return recompress(b, nullptr); }},
      {"recompress: null stack", BLOCKDCT_ERROR_NULL_POINTER,
       [](Buffers &b) {
         // The null layout is the input's. The output's layout and all lengths are valid.
         return blockdct_recompress(b.coef.data() + 384, 384, &kStack3, b.coef.data(), 384, nullptr, 16, 8, 3,
                                    b.tables.data(), 1, b.tables.data(), 1, BLOCKDCT_ROW_MAJOR);
       }},
      {"recompress: bad table order", BLOCKDCT_ERROR_BAD_ORDER,
       [](Buffers &b) {
         return blockdct_recompress(b.coef.data() + 384, 384, &kStack3, b.coef.data(), 384, &kStack3, 16, 8, 3,
                                    b.tables.data(), 1, b.tables.data(), 1, kBad);
       }},
      {"recompress: 2 second tables for 3 channels", BLOCKDCT_ERROR_TABLE_COUNT,
       [](Buffers &b) { return recompress(b, b.coef.data() + 384, 1, 2); }},
      {"recompress: a fractional entry in the second tables", BLOCKDCT_ERROR_TABLE_VALUES,
       [](Buffers &b) {
         // The second tables lie in b.out, which starts out full of canaries. Those are negative
         // and would be refused themselves, so valid entries replace them before the one bad value
         // goes in.
         std::fill(b.out.begin() + 64, b.out.end(), 3.0);
         // Entry 2 of the third table, counted from the start of the tables at b.out + 64. The
         // default of three second tables makes it part of the check.
         b.out[64 + 130] = 2.5;
         return recompress(b, b.coef.data() + 384, 1, 3, b.out.data() + 64);
       }},
      {"recompress: 2^62 rows", BLOCKDCT_ERROR_TOO_LARGE,
       [](Buffers &b) { return recompress(b, b.coef.data() + 384, 1, 1, nullptr, SIZE_MAX / 4); }},
      {"recompress: out of 383", BLOCKDCT_ERROR_SHORT_BUFFER,
       [](Buffers &b) {
         // Six blocks need 384 values.
         return blockdct_recompress(b.coef.data() + 384, 383, &kStack3, b.coef.data(), 384, &kStack3, 16, 8, 3,
                                    b.tables.data(), 1, b.tables.data(), 1, BLOCKDCT_ROW_MAJOR);
       }},
      {"recompress: out over in", BLOCKDCT_ERROR_OVERLAP,
       [](Buffers &b) { return recompress(b, b.coef.data() + 383); }},
      {"recompress: out over the second tables", BLOCKDCT_ERROR_OVERLAP,
       [](Buffers &b) {
         // Makes a valid table at doubles 8 to 71, so that its values are not what the call is
         // refused for.
         std::fill(b.out.begin() + 8, b.out.begin() + 72, 3.0);
         // 384 values of two bytes cover doubles 0 to 95 of b.out, and so the whole of that table.
         return blockdct_recompress(reinterpret_cast<std::int16_t *>(b.out.data()), 384, &kStack3, b.coef.data(), 384,
                                    &kStack3, 16, 8, 3, b.tables.data(), 1, b.out.data() + 8, 1, BLOCKDCT_ROW_MAJOR);
       }},
      // The tables of Annex K.
      {"table: null out", BLOCKDCT_ERROR_NULL_POINTER,
       [](Buffers &) { return blockdct_table(nullptr, 64, 50, BLOCKDCT_LUMA, BLOCKDCT_ROW_MAJOR); }},
      {"table: bad order", BLOCKDCT_ERROR_BAD_ORDER,
       [](Buffers &b) { return blockdct_table(b.out.data(), 64, 50, BLOCKDCT_LUMA, kBad); }},
      {"table: bad kind", BLOCKDCT_ERROR_BAD_KIND,
       [](Buffers &b) {
         // There are two kinds, luma and chroma, and 2 is neither.
         return blockdct_table(b.out.data(), 64, 50, static_cast<blockdct_table_kind>(2), BLOCKDCT_ROW_MAJOR);
       }},
      {"table: quality 0", BLOCKDCT_ERROR_BAD_QUALITY,
       [](Buffers &b) { return blockdct_table(b.out.data(), 64, 0, BLOCKDCT_CHROMA, BLOCKDCT_ROW_MAJOR); }},
      {"table: quality 101", BLOCKDCT_ERROR_BAD_QUALITY,
       [](Buffers &b) { return blockdct_table(b.out.data(), 64, 101, BLOCKDCT_LUMA, BLOCKDCT_COLUMN_MAJOR); }},
      {"table: quality INT_MIN", BLOCKDCT_ERROR_BAD_QUALITY,
       [](Buffers &b) { return blockdct_table(b.out.data(), 64, INT_MIN, BLOCKDCT_LUMA, BLOCKDCT_COLUMN_MAJOR); }},
      {"table: out of 63", BLOCKDCT_ERROR_SHORT_BUFFER,
       [](Buffers &b) { return blockdct_table(b.out.data(), 63, 50, BLOCKDCT_LUMA, BLOCKDCT_ROW_MAJOR); }},
      {"table: null out of 0", BLOCKDCT_ERROR_SHORT_BUFFER,
       [](Buffers &) { return blockdct_table(nullptr, 0, 50, BLOCKDCT_LUMA, BLOCKDCT_ROW_MAJOR); }},
  };
  return calls;
}

TEST(CInterface, BadCallsReturnTheirCodeAndWriteNothing) {
  // Counts the codes that were really returned, not the expected ones, for the check at the end.
  std::map<blockdct_error, int> seen;
  for (const BadCall &c : badCalls()) {
    // New buffers for each case, so that an edit made by one call does not reach the next.
    Buffers buffers;
    const blockdct_error got = c.call(buffers);
    Buffers expected;
    c.call(expected);  // the same edits of the inputs, if any; nothing else
    EXPECT_EQ(got, c.expected) << c.description << ": " << blockdct_error_message(got);
    EXPECT_TRUE(buffers.untouched(expected)) << c.description << " wrote to a buffer";
    ++seen[got];
  }
  // Reading an absent key of the map gives 0, so a code that no call returned fails here by name.
  for (const Code &code : kCodes) EXPECT_GT(seen[code.code], 0) << "no bad call returns " << code.name;
}

// Calls that are allowed: no blocks, no samples, null where the length is 0, out == in,
// inputs that share memory.
TEST(CInterface, EmptyAndInPlaceCallsSucceed) {
  Buffers b;
  const Buffers before = b;
  // An image with no rows has no samples and no blocks, whatever its width and channels.
  const blockdct_image_layout none = imageLayout(0, 16, 3, BLOCKDCT_ROW_MAJOR);
  EXPECT_EQ(blockdct_fdct(nullptr, 0, nullptr, 0, BLOCKDCT_COLUMN_MAJOR), BLOCKDCT_OK);
  // The coefficients may be null at length 0, but a full table is still passed.
  EXPECT_EQ(blockdct_idct(nullptr, 0, nullptr, 0, b.tables.data(), 64, BLOCKDCT_ROW_MAJOR), BLOCKDCT_OK);
  // kStack describes 12 blocks, yet a length of 0 is accepted, because the stack's need follows
  // from the image's size and this image is empty.
  EXPECT_EQ(blockdct_encode(nullptr, 0, &kStack, nullptr, 0, &none, b.tables.data(), 1, BLOCKDCT_ROW_MAJOR),
            BLOCKDCT_OK);
  EXPECT_EQ(blockdct_decode(nullptr, 0, &none, nullptr, 0, &kStack, b.tables.data(), 3, BLOCKDCT_COLUMN_MAJOR),
            BLOCKDCT_OK);
  EXPECT_TRUE(b.untouched(before));

  std::vector<double> block(b.in.begin(), b.in.begin() + 128), expected(128);
  // The expected result is worked out before the in-place call overwrites its input.
  blockdct::fdctBlocksRowMajor(expected.data(), block.data(), 2);
  EXPECT_EQ(blockdct_fdct(block.data(), 128, block.data(), 128, BLOCKDCT_ROW_MAJOR), BLOCKDCT_OK);
  EXPECT_EQ(block, expected);
  // `block` now holds the forward result, which serves as the coefficients of the inverse.
  // `expected` is reused, again before the call changes `block`.
  blockdct::idctBlocks(expected.data(), block.data(), b.tables.data(), 2);
  EXPECT_EQ(blockdct_idct(block.data(), 128, block.data(), 128, b.tables.data(), 64, BLOCKDCT_COLUMN_MAJOR),
            BLOCKDCT_OK);
  EXPECT_EQ(block, expected);

  // Inputs may share memory: an image that is the bytes of its own table.
  const blockdct_image_layout one = imageLayout(8, 8, 1, BLOCKDCT_ROW_MAJOR);
  const blockdct_stack_layout stack = stackLayout(8, 8, 1, BLOCKDCT_ROW_MAJOR);
  const auto *bytes = reinterpret_cast<const std::uint8_t *>(b.tables.data());
  // The same 64 sample values in memory of their own, so the two encodes below differ just in
  // whether the image and the table share storage.
  const std::vector<std::uint8_t> copy(bytes, bytes + 64);
  std::vector<std::int16_t> shared(64), separate(64);
  EXPECT_EQ(blockdct_encode(shared.data(), 64, &stack, bytes, 64, &one, b.tables.data(), 1, BLOCKDCT_ROW_MAJOR),
            BLOCKDCT_OK);
  EXPECT_EQ(
      blockdct_encode(separate.data(), 64, &stack, copy.data(), 64, &one, b.tables.data(), 1, BLOCKDCT_ROW_MAJOR),
      BLOCKDCT_OK);
  EXPECT_EQ(shared, separate);
}

// Moves each table from index 8r + c to r + 8c: the value in row 1, column 2 goes from 10 to 17.
// The C++ functions are handed tables in this order, while the C functions take the order as an
// argument.
std::vector<double> transposedTables(const std::vector<double> &rowMajor) {
  std::vector<double> blockOrder(rowMajor.size());
  for (std::size_t t = 0; t < rowMajor.size() / 64; ++t)
    for (std::size_t r = 0; r < 8; ++r)
      for (std::size_t c = 0; c < 8; ++c) blockOrder[64 * t + r + 8 * c] = rowMajor[64 * t + 8 * r + c];
  return blockOrder;
}

// The codec's calls give the C++ interface's results: each layout of both orders, with
// row-major tables (put in Block order plane by plane) and column-major ones, one table and
// one per channel, and a layout of the caller's own (reversed rows, gapped channels).
TEST(CInterface, CodecCallsGiveTheLibrarysResults) {
  std::mt19937 random(31);
  struct Case {
    // `layout` sets the order of image and stack and `tables_order` that of the tables. They are
    // separate so that mixed cases can be listed.
    std::size_t h, w, c, tables;
    blockdct_order layout, tables_order;
  };
  // 13, 21, 9 and 5 are not multiples of 8, so some blocks are partly covered by the image. Table
  // counts are one or the channel count.
  const Case cases[] = {
      {13, 21, 3, 3, BLOCKDCT_ROW_MAJOR, BLOCKDCT_ROW_MAJOR},
      {13, 21, 3, 1, BLOCKDCT_ROW_MAJOR, BLOCKDCT_ROW_MAJOR},
      {9, 8, 2, 2, BLOCKDCT_COLUMN_MAJOR, BLOCKDCT_COLUMN_MAJOR},
      {9, 8, 2, 2, BLOCKDCT_COLUMN_MAJOR, BLOCKDCT_ROW_MAJOR},
      {16, 5, 1, 1, BLOCKDCT_ROW_MAJOR, BLOCKDCT_COLUMN_MAJOR},
  };
  for (const Case &k : cases) {
    const std::string what = std::to_string(k.h) + "x" + std::to_string(k.w) + "x" + std::to_string(k.c) + ", " +
                             std::to_string(k.tables) + " tables, layout " + std::to_string(k.layout) +
                             ", tables in order " + std::to_string(k.tables_order);
    blockdct_image_layout image{};
    blockdct_stack_layout stack{};
    std::size_t samples = 0, values = 0;
    // The library reports the buffer lengths as well, and the vectors below are sized from them,
    // so every position that the layouts reach exists.
    ASSERT_EQ(blockdct_image_layout_of(k.h, k.w, k.c, k.layout, &image, &samples), BLOCKDCT_OK);
    ASSERT_EQ(blockdct_stack_layout_of(k.h, k.w, k.c, k.layout, &stack, &values), BLOCKDCT_OK);
    std::vector<std::uint8_t> pixels(samples);
    for (auto &p : pixels) p = static_cast<std::uint8_t>(random());
    std::vector<double> tables(64 * k.tables);
    // Whole numbers from 1 to 40, all valid table entries.
    for (auto &t : tables) t = static_cast<double>(1 + random() % 40);
    // Column-major tables already have the C++ functions' order and are copied unchanged.
    const std::vector<double> blockOrder = k.tables_order == BLOCKDCT_ROW_MAJOR ? transposedTables(tables) : tables;

    // Filled by position, so the order of the values matters. `first` has no place in it and is
    // not passed on; the C++ calls get the start of the buffer instead.
    const blockdct::ImageLayout cppImage = {image.height,   image.width,    image.channels,
                                            image.row_step, image.col_step, image.channel_step};
    // The order is block row, block column, channel, row, column, also by position. Two steps
    // exchanged here would give a different arrangement without a compile error.
    const blockdct::StackLayout cppStack = {stack.block_row_step, stack.block_col_step, stack.channel_step,
                                            stack.row_step, stack.col_step};
    // The two vectors start out different, -7777 against 0, so a value that neither function wrote
    // would also fail the comparison.
    std::vector<std::int16_t> coef(values, kCoefCanary), expected(values);
    blockdct::encodeImage(expected.data(), cppStack, pixels.data(), cppImage, blockOrder.data(), k.tables);
    ASSERT_EQ(blockdct_encode(coef.data(), coef.size(), &stack, pixels.data(), pixels.size(), &image, tables.data(),
                              k.tables, k.tables_order),
              BLOCKDCT_OK)
        << what;
    EXPECT_EQ(coef, expected) << what;

    std::vector<std::uint8_t> back(samples, kSampleCanary), want(samples);
    // The C++ result comes from `expected` and the C result from `coef`, which the check above has
    // compared.
    blockdct::decodeImage(want.data(), cppImage, expected.data(), cppStack, blockOrder.data(), k.tables);
    ASSERT_EQ(blockdct_decode(back.data(), back.size(), &image, coef.data(), coef.size(), &stack, tables.data(),
                              k.tables, k.tables_order),
              BLOCKDCT_OK)
        << what;
    EXPECT_EQ(back, want) << what;
    // An int16 converts to double exactly, so decoding the doubles must give the same image as
    // decoding the integers.
    const std::vector<double> asDoubles(coef.begin(), coef.end());
    // Clears the image of the previous decode, which would otherwise pass for the output of this
    // one.
    std::fill(back.begin(), back.end(), kSampleCanary);
    ASSERT_EQ(blockdct_decode_f64(back.data(), back.size(), &image, asDoubles.data(), asDoubles.size(), &stack,
                                  tables.data(), k.tables, k.tables_order),
              BLOCKDCT_OK)
        << what;
    EXPECT_EQ(back, want) << what;

    // The same image read with its rows reversed from the last one, into a stack whose
    // channels lie a block apart beyond what it needs.
    blockdct_image_layout reversed = image;
    // Starts at the last row: with 13 rows that is 12 steps in. The cast needs the positive row
    // step that the library's own layout has here.
    reversed.first = (k.h - 1) * static_cast<std::size_t>(image.row_step);
    reversed.row_step = -image.row_step;
    std::vector<std::uint8_t> flipped(samples);
    for (std::size_t y = 0; y < k.h; ++y)
      for (std::size_t x = 0; x < k.w; ++x)
        for (std::size_t ch = 0; ch < k.c; ++ch) {
          // The index of sample (row, x, ch) in the unreversed layout. The sum is made in signed
          // numbers, as the steps are, and converted at the end.
          const auto at = [&](std::size_t row) {
            return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(row) * image.row_step +
                                            static_cast<std::ptrdiff_t>(x) * image.col_step +
                                            static_cast<std::ptrdiff_t>(ch) * image.channel_step);
          };
          // Row 0 of 13 goes to row 12. Reading the flipped copy through `reversed` turns the rows
          // round again, so the encoder sees the original image and must give the original
          // coefficients.
          flipped[at(k.h - 1 - y)] = pixels[at(y)];
        }
    std::vector<std::int16_t> fromFlipped(values, kCoefCanary);
    ASSERT_EQ(blockdct_encode(fromFlipped.data(), fromFlipped.size(), &stack, flipped.data(), flipped.size(),
                              &reversed, tables.data(), k.tables, k.tables_order),
              BLOCKDCT_OK)
        << what;
    EXPECT_EQ(fromFlipped, expected) << what << ", rows reversed";
  }
}

// The subsampled calls give the C++ interface's results in both orders, one table or three
// in either order; an image of no rows writes nothing.
TEST(CInterface, SubsampledCallsGiveTheLibrarysResults) {
  std::mt19937 random(420);
  struct Case {
    // The channels are not listed, since a subsampled image has three.
    std::size_t h, w, tables;
    blockdct_subsampling s;
    blockdct_order layout, tablesOrder;
  };
  // Odd sizes such as 13 x 21 and 1 x 1 do not halve evenly, so the chroma planes' sizes depend on
  // rounding. 17 rows put a single row into the last luma block row, and 4:4:4 covers planes that
  // are not reduced.
  const Case cases[] = {
      {13, 21, 3, BLOCKDCT_420, BLOCKDCT_ROW_MAJOR, BLOCKDCT_ROW_MAJOR},
      {13, 21, 1, BLOCKDCT_422, BLOCKDCT_COLUMN_MAJOR, BLOCKDCT_ROW_MAJOR},
      {17, 16, 3, BLOCKDCT_420, BLOCKDCT_COLUMN_MAJOR, BLOCKDCT_COLUMN_MAJOR},
      {1, 1, 1, BLOCKDCT_420, BLOCKDCT_ROW_MAJOR, BLOCKDCT_COLUMN_MAJOR},
      {9, 30, 3, BLOCKDCT_444, BLOCKDCT_ROW_MAJOR, BLOCKDCT_ROW_MAJOR},
  };
  for (const Case &k : cases) {
    const std::string what = std::to_string(k.h) + "x" + std::to_string(k.w) + ", subsampling " + std::to_string(k.s) +
                             ", " + std::to_string(k.tables) + " tables, layout " + std::to_string(k.layout) +
                             ", tables in order " + std::to_string(k.tablesOrder);
    blockdct_image_layout image{};
    std::size_t samples = 0;
    ASSERT_EQ(blockdct_image_layout_of(k.h, k.w, 3, k.layout, &image, &samples), BLOCKDCT_OK);
    std::vector<std::uint8_t> pixels(samples);
    for (auto &p : pixels) p = static_cast<std::uint8_t>(random());
    std::vector<double> tables(64 * k.tables);
    for (auto &t : tables) t = static_cast<double>(1 + random() % 40);
    const std::vector<double> blockOrder = k.tablesOrder == BLOCKDCT_ROW_MAJOR ? transposedTables(tables) : tables;

    std::vector<std::int16_t> coef[3], expected[3];
    blockdct_stack_layout stacks[3];
    blockdct::StackLayout cppStacks[3];
    std::size_t lengths[3];
    // The calls take arrays of plane pointers. `out` leads to the C results and `want` to the C++
    // ones.
    std::int16_t *out[3], *want[3];
    for (std::size_t p = 0; p < 3; ++p) {
      std::size_t ph = 0, pw = 0;
      ASSERT_EQ(blockdct_plane_size(k.h, k.w, k.s, p, &ph, &pw), BLOCKDCT_OK);
      // The cast relies on the C and the C++ enumeration giving each subsampling the same number.
      const blockdct::PlaneSize size = blockdct::subsampledPlane(k.h, k.w, static_cast<blockdct::Subsampling>(k.s), p);
      EXPECT_TRUE(ph == size.height && pw == size.width) << what << ", plane " << p;
      // Each plane is a stack of one channel with a length of its own, since chroma planes may be
      // smaller than Y.
      ASSERT_EQ(blockdct_stack_layout_of(ph, pw, 1, k.layout, &stacks[p], &lengths[p]), BLOCKDCT_OK);
      cppStacks[p] = {stacks[p].block_row_step, stacks[p].block_col_step, stacks[p].channel_step, stacks[p].row_step,
                      stacks[p].col_step};
      // The vectors get their final size before their data pointers are taken below; a later
      // resize could leave those pointers dangling. The different fill values again expose a value
      // that neither side wrote.
      coef[p].assign(lengths[p], kCoefCanary);
      expected[p].assign(lengths[p], 0);
      out[p] = coef[p].data();
      want[p] = expected[p].data();
    }
    const blockdct::ImageLayout cppImage = {image.height,   image.width,    image.channels,
                                            image.row_step, image.col_step, image.channel_step};
    const auto s = static_cast<blockdct::Subsampling>(k.s);
    blockdct::encodeSubsampled(want, cppStacks, pixels.data(), cppImage, s, blockOrder.data(), k.tables);
    ASSERT_EQ(blockdct_encode_subsampled(out, lengths, stacks, pixels.data(), pixels.size(), &image, k.s,
                                         tables.data(), k.tables, k.tablesOrder),
              BLOCKDCT_OK)
        << what;
    for (std::size_t p = 0; p < 3; ++p) EXPECT_EQ(coef[p], expected[p]) << what << ", plane " << p;

    std::vector<std::uint8_t> back(samples, kSampleCanary), wantBack(samples);
    // Both decodes read the C++ encoder's planes, so an error in the C encoder cannot show up as a
    // decoding difference.
    const std::int16_t *in[3] = {want[0], want[1], want[2]};
    blockdct::decodeSubsampled(wantBack.data(), cppImage, in, cppStacks, s, blockOrder.data(), k.tables);
    ASSERT_EQ(blockdct_decode_subsampled(back.data(), back.size(), &image, in, lengths, stacks, k.s, tables.data(),
                                         k.tables, k.tablesOrder),
              BLOCKDCT_OK)
        << what;
    EXPECT_EQ(back, wantBack) << what;
  }
  Buffers b;
  const Buffers before = b;
  const blockdct_image_layout none = imageLayout(0, 16, 3, BLOCKDCT_ROW_MAJOR);
  // Null planes are accepted because each length is 0 and the image has no rows. The array that
  // holds them is itself not null.
  std::int16_t *nothing[3] = {nullptr, nullptr, nullptr};
  const std::int16_t *nothingIn[3] = {nullptr, nullptr, nullptr};
  const std::size_t zero[3] = {0, 0, 0};
  // Any valid layouts will do, as there is no block to place.
  const blockdct_stack_layout stacks[3] = {kStack, kStack, kStack};
  EXPECT_EQ(blockdct_encode_subsampled(nothing, zero, stacks, nullptr, 0, &none, BLOCKDCT_420, b.tables.data(), 1,
                                       BLOCKDCT_ROW_MAJOR),
            BLOCKDCT_OK);
  EXPECT_EQ(blockdct_decode_subsampled(nullptr, 0, &none, nothingIn, zero, stacks, BLOCKDCT_422, b.tables.data(), 3,
                                       BLOCKDCT_ROW_MAJOR),
            BLOCKDCT_OK);
  // With a height of 0 there are no blocks, and both stacks may be null at length 0.
  EXPECT_EQ(blockdct_recompress(nullptr, 0, &kStack, nullptr, 0, &kStack, 0, 16, 3, b.tables.data(), 1,
                                b.tables.data(), 1, BLOCKDCT_ROW_MAJOR),
            BLOCKDCT_OK);
  EXPECT_TRUE(b.untouched(before));
}

// Recompression equals blockdct_decode then blockdct_encode, in both orders, with any
// table counts, and for a stack of the caller's own (planes a block apart beyond need).
TEST(CInterface, RecompressIsDecodeThenEncode) {
  std::mt19937 random(1180);
  struct Case {
    // `count1` tables go with the decode and `count2` with the encode. The two are independent:
    // each is one or the channel count.
    std::size_t h, w, c, count1, count2;
    blockdct_order layout, tablesOrder;
  };
  const Case cases[] = {
      {13, 21, 3, 3, 1, BLOCKDCT_ROW_MAJOR, BLOCKDCT_ROW_MAJOR},
      {9, 8, 2, 1, 2, BLOCKDCT_COLUMN_MAJOR, BLOCKDCT_ROW_MAJOR},
      {16, 5, 1, 1, 1, BLOCKDCT_ROW_MAJOR, BLOCKDCT_COLUMN_MAJOR},
      {1, 1, 4, 4, 4, BLOCKDCT_COLUMN_MAJOR, BLOCKDCT_COLUMN_MAJOR},
  };
  for (const Case &k : cases) {
    const std::string what = std::to_string(k.h) + "x" + std::to_string(k.w) + "x" + std::to_string(k.c) + ", " +
                             std::to_string(k.count1) + " then " + std::to_string(k.count2) + " tables, layout " +
                             std::to_string(k.layout) + ", tables in order " + std::to_string(k.tablesOrder);
    blockdct_image_layout image{};
    blockdct_stack_layout stack{};
    std::size_t samples = 0, values = 0;
    ASSERT_EQ(blockdct_image_layout_of(k.h, k.w, k.c, k.layout, &image, &samples), BLOCKDCT_OK);
    ASSERT_EQ(blockdct_stack_layout_of(k.h, k.w, k.c, k.layout, &stack, &values), BLOCKDCT_OK);
    std::vector<double> t1(64 * k.count1), t2(64 * k.count2);
    // The second tables have a wider range, 1 to 60 against 1 to 30, so the two sets differ, and
    // using one in place of the other would change the result.
    for (auto &t : t1) t = static_cast<double>(1 + random() % 30);
    for (auto &t : t2) t = static_cast<double>(1 + random() % 60);
    std::vector<std::int16_t> in(values);
    // The conversion to int comes before the subtraction, because the generator's type is unsigned
    // and a small remainder minus 100 would wrap. The values run from -100 to 100.
    for (auto &v : in) v = static_cast<std::int16_t>(static_cast<int>(random() % 201) - 100);

    std::vector<std::uint8_t> pixels(samples);
    std::vector<std::int16_t> want(values, kCoefCanary), got(values, kCoefCanary);
    // The first half of the reference path, which goes through real 8-bit pixels, so the rounding
    // and limiting of samples are part of what recompression must reproduce.
    ASSERT_EQ(
        blockdct_decode(pixels.data(), samples, &image, in.data(), values, &stack, t1.data(), k.count1, k.tablesOrder),
        BLOCKDCT_OK);
    ASSERT_EQ(blockdct_encode(want.data(), values, &stack, pixels.data(), samples, &image, t2.data(), k.count2,
                              k.tablesOrder),
              BLOCKDCT_OK);
    // The image's size is passed explicitly, since no image layout is given. The second tables
    // follow the first, in the same order as the two steps above.
    ASSERT_EQ(blockdct_recompress(got.data(), values, &stack, in.data(), values, &stack, k.h, k.w, k.c, t1.data(),
                                  k.count1, t2.data(), k.count2, k.tablesOrder),
              BLOCKDCT_OK)
        << what;
    // Exact equality: a difference of one in any coefficient fails.
    EXPECT_EQ(got, want) << what;
  }
}

}  // namespace
