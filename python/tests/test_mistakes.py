"""A new user's first mistakes: each gets one warning or error, with the same message and
class wherever the same mistake can be made, and the conversion its message gives makes
the composed chain, encode and (test_octave.py) Octave agree."""

import re
import warnings

import numpy as np
import pytest

import blockdct

RNG = np.random.default_rng(23)
Q = blockdct.table(75)
UNIT = RNG.random((24, 40))                                   # an image of 0..1
LUMA = 0.299 * RNG.integers(0, 256, (24, 40)) + 0.587 * 200   # 0..255 with fractions
WIDE = (RNG.integers(0, 65536, (24, 40))).astype(np.uint16)   # a full-range 16-bit image
SHIFTED = RNG.integers(-128, 128, (24, 40)).astype(np.int8)   # samples less 128
HOLED = np.where(RNG.random((24, 40)) < 0.01, np.nan, 255 * UNIT)
CHANNELS_FIRST = np.moveaxis(RNG.integers(0, 256, (24, 40, 3), dtype=np.uint8), 2, 0)
UNIT_IMAGE = (255 * UNIT).astype(np.uint8)
ROW = np.asarray(Q).ravel()                                   # a table typed as 64 values in a row
C = blockdct.encode(np.zeros((24, 40), np.uint8), Q)
MASK = RNG.random((24, 40)) < 0.5                             # a bool mask, or a 1-bit image
PLANE = blockdct.to_plane(blockdct.encode(UNIT_IMAGE, Q))     # a plane of quantised coefficients, int16
WIDE_PLANE = blockdct.to_plane(blockdct.encode(UNIT_IMAGE, np.ones((8, 8))))  # values beyond -128..127
OCTAVE_STACK = np.moveaxis(blockdct.dct(blockdct.blocks(UNIT_IMAGE) - 128).reshape(-1, 8, 8), 0, 2)  # 8x8xN
GREYS = RNG.integers(0, 256, (6, 24, 40), dtype=np.uint8)    # a stack of six grey images, (N, H, W)
MASKED = np.ma.masked_array(UNIT_IMAGE, mask=UNIT_IMAGE > 200)


def outcome(call):
    """(class, message) of the warning or exception that call gives, or (None, None)."""
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        try:
            call()
        except Exception as error:  # noqa: BLE001 - the class is what is checked
            return type(error), str(error)
    if caught:
        assert len(caught) == 1, [str(w.message) for w in caught]
        return caught[0].category, str(caught[0].message)
    return None, None


MISTAKES = [
    # mistake, class, what the message says, the calls that can make it
    ("channels first", blockdct.ImageWarning, "np.moveaxis(img, 0, -1)",
     [lambda: blockdct.blocks(CHANNELS_FIRST), lambda: blockdct.encode(CHANNELS_FIRST, Q)]),
    ("0..1 image", blockdct.ImageWarning, "convert it first: blockdct.to_uint8(255 * img)",
     [lambda: blockdct.blocks(UNIT)]),
    ("0..1 image, to encode", TypeError, "blockdct.to_uint8(255 * img) if its values are 0..1",
     [lambda: blockdct.encode(UNIT, Q), lambda: blockdct.rgb_to_ycbcr(np.dstack([UNIT] * 3)),
      lambda: blockdct.ycbcr_to_rgb(np.dstack([UNIT] * 3))]),
    ("fractions", blockdct.ImageWarning, "which dct truncates toward zero; round it first: blockdct.to_uint8(img)",
     [lambda: blockdct.blocks(LUMA)]),
    ("16 bits", ValueError, "img is uint16 with values from", [lambda: blockdct.blocks(WIDE)]),
    ("16 bits, to encode", TypeError, "blockdct.to_uint8(img / 257) for a full-range 16-bit image",
     [lambda: blockdct.encode(WIDE, Q), lambda: blockdct.rgb_to_ycbcr(np.dstack([WIDE] * 3))]),
    ("NaN", ValueError, "img has a value that is not finite, nan at",
     [lambda: blockdct.blocks(HOLED), lambda: blockdct.encode(HOLED, Q)]),
    ("infinity", ValueError, "img has a value that is not finite, -inf at [0, 1]",
     [lambda: blockdct.blocks(np.array([[0, -np.inf]])), lambda: blockdct.encode(np.array([[0, -np.inf]]), Q)]),
    ("int8", ValueError, "img is int8 with values from -128 to 127, not 8-bit samples 0..255; convert it first: "
     "blockdct.to_uint8(img + 128.0) for samples shifted to -128..127", [lambda: blockdct.blocks(SHIFTED)]),
    ("a coefficient plane", ValueError, "or blockdct.from_plane(img) for a plane of quantised coefficients, to decode",
     [lambda: blockdct.blocks(blockdct.to_plane(blockdct.encode(UNIT_IMAGE, Q)))]),
    ("int8, to encode", TypeError, "blockdct.to_uint8(img + 128.0) for samples shifted to -128..127",
     [lambda: blockdct.encode(SHIFTED, Q)]),
    ("64 values in a row", ValueError, "Quantisation table must be of shape (8, 8), "
     "or (C, 8, 8) for one per channel; 64 values in a row become one with np.reshape(q, (8, 8)).",
     [lambda: blockdct.idct(C, ROW), lambda: blockdct.idct(C, ROW[None, :]),
      lambda: blockdct.quantise(C, ROW), lambda: blockdct.quantise(C, ROW[:, None]),
      lambda: blockdct.encode(C[0, 0].astype(np.uint8), ROW), lambda: blockdct.decode(C, ROW, (24, 40))]),
    ("dct of an image", ValueError, "For an image, cut it into its blocks first: dct(blocks(img) - 128).",
     [lambda: blockdct.dct(np.zeros((512, 512))), lambda: blockdct.dct(np.zeros((24, 40), np.uint8))]),
    ("ragged list", TypeError, "", [lambda: blockdct.encode([[1, 2], [3]], Q), lambda: blockdct.dct([[1, 2], [3]]),
                                    lambda: blockdct.blocks([[1, 2], [3]]), lambda: blockdct.quantise([[1], [2, 3]], Q),
                                    lambda: blockdct.from_plane([[1, 2], [3]]), lambda: blockdct.to_uint8([[1], [2, 3]])]),
    ("non-numeric list", TypeError, "", [lambda: blockdct.encode([["a", "b"]], Q), lambda: blockdct.dct([["a"] * 8] * 8),
                                         lambda: blockdct.blocks([["a", "b"]]), lambda: blockdct.idct(C, [["a"] * 8] * 8)]),
    # NaN and infinite coefficients, which idct reads as 0: refused where they are quantised.
    ("NaN coefficients", ValueError, "Coefficients must be finite: y[0, 0] is nan, which idct would read as 0. "
     "Find where it came from", [lambda: blockdct.quantise(np.full((8, 8), np.nan), Q)]),
    ("an infinite coefficient", ValueError, "Coefficients must be finite: y[1, 2, 3, 4] is -inf",
     [lambda: blockdct.quantise(np.where(np.arange(4 * 3 * 64).reshape(4, 3, 8, 8) == 64 * 5 + 28, -np.inf, 0.0), Q)]),
    # Masks and 1-bit images, near-black as samples: warned of, or refused with the conversion.
    ("a uint8 mask", blockdct.ImageWarning, "img is uint8 with all its values 0 or 1, which are near-black 8-bit "
     "samples; if it is a mask or a 1-bit image, convert it first: blockdct.to_uint8(255 * img)",
     [lambda: blockdct.blocks(MASK.astype(np.uint8)), lambda: blockdct.encode(MASK.astype(np.uint8), Q)]),
    ("a bool mask", blockdct.ImageWarning, "img is bool with all its values 0 or 1",
     [lambda: blockdct.blocks(MASK), lambda: blockdct.blocks(np.zeros((24, 40), bool))]),
    ("a mask as a list", blockdct.ImageWarning, "img is int64 with all its values 0 or 1",
     [lambda: blockdct.blocks(MASK.astype(int).tolist())]),
    ("a mask of floats", blockdct.ImageWarning, "img is float64 with all its values 0 or 1",
     [lambda: blockdct.blocks(MASK.astype(float))]),
    ("a bool mask, to encode", TypeError, "For this one: blockdct.to_uint8(255 * img) for a mask or a 1-bit image.",
     [lambda: blockdct.encode(MASK, Q)]),
    ("a masked array", TypeError, "Masked arrays are not taken, since their mask would be ignored: fill the masked "
     "values first, with np.ma.filled(a, value).",
     [lambda: blockdct.blocks(MASKED), lambda: blockdct.encode(MASKED, Q), lambda: blockdct.dct(MASKED[:8, :8]),
      lambda: blockdct.idct(np.ma.masked_array(C), Q), lambda: blockdct.idct(C, np.ma.masked_array(Q)),
      lambda: blockdct.decode(np.ma.masked_array(C), Q, (24, 40)), lambda: blockdct.quantise(np.ma.masked_array(C), Q),
      lambda: blockdct.to_uint8(MASKED), lambda: blockdct.from_plane(np.ma.masked_array(PLANE))]),
    # workers= as SciPy spells it: 0 is no thread, and a bool is no count.
    ("workers=0 for every core", ValueError, "or -1 for one per core (None is one thread). It is 0.",
     [lambda: blockdct.dct(C, workers=0), lambda: blockdct.idct(C, Q, workers=0),
      lambda: blockdct.encode(UNIT_IMAGE, Q, workers=0), lambda: blockdct.decode(C, Q, (24, 40), workers=0)]),
    ("workers=True", TypeError, "workers must be a whole number: 1 or more for that many threads",
     [lambda: blockdct.encode(UNIT_IMAGE, Q, workers=True), lambda: blockdct.dct(C, workers=True)]),
    ("SciPy's workers=-2 for every core but one", ValueError, "or -1 for one per core (None is one thread). It is -2.",
     [lambda: blockdct.dct(C, workers=-2), lambda: blockdct.decode(C, Q, (24, 40), workers=-2)]),
    ("a count of threads as a float", TypeError, "or -1 for one per core (None is one thread). It is 1.5.",
     [lambda: blockdct.idct(C, Q, workers=1.5), lambda: blockdct.encode(UNIT_IMAGE, Q, workers=1.5)]),
    ("a count of threads as a string", TypeError, "or -1 for one per core (None is one thread). It is '4'.",
     [lambda: blockdct.dct(C, workers="4"), lambda: blockdct.decode(C, Q, (24, 40), workers="4")]),
    ("a count of threads in an array", TypeError, "(None is one thread). It is array([4]).",
     [lambda: blockdct.dct(C, workers=np.array([4])), lambda: blockdct.encode(UNIT_IMAGE, Q, workers=np.array([4]))]),
    ("workers as the positional argument after out", TypeError, "takes from 1 to 2 positional arguments but 3 were "
     "given", [lambda: blockdct.dct(C, None, 4)]),
    ("workers as decode's fourth positional argument", TypeError, "takes 3 positional arguments but 4 were given",
     [lambda: blockdct.decode(C, Q, (24, 40), 4)]),
    ("workers on a helper that has none", TypeError, "quantise() got an unexpected keyword argument 'workers'",
     [lambda: blockdct.quantise(C, Q, workers=4)]),
    # Hints that name the call that mends the mistake.
    ("a quality for the table", ValueError, "Its shape is (). A quality is not a table: pass blockdct.table(75).",
     [lambda: blockdct.encode(UNIT_IMAGE, 75), lambda: blockdct.decode(C, 75, (24, 40)), lambda: blockdct.quantise(C, 75),
      lambda: blockdct.encode(UNIT_IMAGE, 75.0)]),
    ("a quality for the table, out of range", ValueError, "pass blockdct.table(quality), with quality a whole number "
     "from 1 to 100.", [lambda: blockdct.encode(UNIT_IMAGE, 0.75), lambda: blockdct.quantise(C, 750)]),
    ("tables stacked last", ValueError, "Its shape is (8, 8, 3). Tables stacked on the last axis, (8, 8, C), are "
     "np.moveaxis(q, -1, 0).", [lambda: blockdct.encode(CHANNELS_FIRST.transpose(1, 2, 0), np.dstack([Q] * 3)),
                                lambda: blockdct.quantise(np.zeros((1, 1, 3, 8, 8)), np.dstack([Q] * 3)),
                                lambda: blockdct.decode(np.zeros((3, 5, 3, 8, 8)), np.dstack([Q] * 3), (24, 40, 3))]),
    ("int16 samples, to encode", TypeError, "For this one: blockdct.to_uint8(img), whose values are 8-bit samples "
     "already. Its dtype is int16.", [lambda: blockdct.encode(UNIT_IMAGE.astype(np.int16), Q)]),
    ("samples as a list, to encode", TypeError, "For this one: blockdct.to_uint8(img), whose values are 8-bit samples "
     "already. Its dtype is int64.", [lambda: blockdct.encode(UNIT_IMAGE.tolist(), Q)]),
    ("a coefficient plane, to decode", ValueError, "For a plane of quantised coefficients, each 8x8 tile one block, "
     "pass blockdct.from_plane(c).", [lambda: blockdct.decode(PLANE, Q, (24, 40)),
                                      lambda: blockdct.decode(np.dstack([PLANE] * 3), Q, (24, 40, 3))]),
    ("a coefficient plane, to dct", ValueError, "For a plane of quantised coefficients, each 8x8 tile one block, pass "
     "blockdct.from_plane(a) to idct or decode: dct transforms samples.", [lambda: blockdct.dct(PLANE)]),
    ("a coefficient plane, to idct", ValueError, "pass blockdct.from_plane(c).", [lambda: blockdct.idct(PLANE, Q)]),
    ("a wide coefficient plane, to blocks", ValueError, "convert it first: blockdct.from_plane(img) for a plane of "
     "quantised coefficients, to decode", [lambda: blockdct.blocks(WIDE_PLANE)]),
    ("an Octave stack", ValueError, "An Octave stack S of 8x8 blocks, S(:, :, k), is np.moveaxis(S, 2, 0) in NumPy's "
     "order, block k - 1 first.", [lambda: blockdct.dct(OCTAVE_STACK)]),
    ("an Octave stack, to idct", ValueError, "Input argument must be 8 by 8 array. Its shape is (8, 8, 15), which does "
     "not end in (8, 8). An Octave stack S", [lambda: blockdct.idct(OCTAVE_STACK, Q)]),
    ("an Octave stack of channels", ValueError, "is np.moveaxis(S, (0, 1), (-2, -1)) in NumPy's order",
     [lambda: blockdct.dct(np.zeros((8, 8, 15, 3)))]),
    # A new user's other mistakes, each refused or warned of with what mends it.
    ("quality 0 or above 100", ValueError, "table: quality must be a whole number from 1 to 100",
     [lambda: blockdct.table(0), lambda: blockdct.table(101), lambda: blockdct.table(-5)]),
    ("a fractional quality", ValueError, "table: quality must be a whole number from 1 to 100",
     [lambda: blockdct.table(75.5), lambda: blockdct.table(0.75)]),
    ("a quality that is no number", TypeError, "table: quality must be a whole number from 1 to 100",
     [lambda: blockdct.table("75"), lambda: blockdct.table(True), lambda: blockdct.table(None)]),
    ("another kind of table", ValueError, "table: kind must be 'luma' or 'chroma'",
     [lambda: blockdct.table(75, "luminance"), lambda: blockdct.table(75, kind="Chroma")]),
    ("a 1-D, empty or 4-D image", ValueError, "blocks: img must be a non-empty (H, W) or (H, W, C) array",
     [lambda: blockdct.blocks(np.arange(64)), lambda: blockdct.blocks(np.zeros((0, 8))),
      lambda: blockdct.blocks(np.zeros((2, 16, 16, 3)))]),
    ("a stack of images", blockdct.ImageWarning, "img of shape (6, 24, 40) is taken as an image of 6 rows and 40 "
     "channels; for a stack of 6 images, (N, H, W), pass them one at a time: [blockdct.blocks(i) for i in img]",
     [lambda: blockdct.blocks(GREYS)]),
    ("a stack of images, to encode", blockdct.ImageWarning, "[blockdct.encode(i, q) for i in img]",
     [lambda: blockdct.encode(GREYS, Q)]),
    ("RGBA to YCbCr", ValueError, "for RGBA, drop the alpha channel first: img[..., :3]",
     [lambda: blockdct.rgb_to_ycbcr(np.zeros((4, 5, 4), np.uint8))]),
    ("a grey image to YCbCr", ValueError, "rgb_to_ycbcr: img must be of shape (H, W, 3)",
     [lambda: blockdct.rgb_to_ycbcr(UNIT_IMAGE)]),
    ("a block as 64 values in a row", ValueError, "64 values in a row become a block with np.reshape(a, (8, 8)), "
     "or a.reshape(-1, 8, 8) for many.", [lambda: blockdct.dct(np.arange(64)), lambda: blockdct.dct(np.zeros((5, 64)))]),
    ("coefficients as 64 values in a row", ValueError, "64 values in a row become a block with np.reshape(c, (8, 8))",
     [lambda: blockdct.idct(np.arange(64), Q)]),
    ("the table first, then the coefficients", ValueError, "Are these the coefficients? The coefficients come first, "
     "then the table.", [lambda: blockdct.idct(Q, C), lambda: blockdct.quantise(Q, C.astype(float))]),
    ("a transposed shape to decode", ValueError, "For an image of shape (40, 24) that is (5, 3, 8, 8), not (3, 5, 8, 8).",
     [lambda: blockdct.decode(C, Q, (40, 24))]),
    ("a shape that is no shape", ValueError, "Image shape must be (H, W) or (H, W, C), in whole numbers. It is 24.",
     [lambda: blockdct.decode(C, Q, 24)]),
    ("a shape of floats", ValueError, "Image shape must be (H, W) or (H, W, C), in whole numbers. It is (24.0, 40.0).",
     [lambda: blockdct.decode(C, Q, (24.0, 40.0))]),
    ("a transposed shape to image", ValueError, "image: s must be of shape (5, 3, 8, 8) for an image of shape (40, 24)",
     [lambda: blockdct.image(C, (40, 24))]),
    ("a table of strings", TypeError, "Quantisation table must be a real, full numeric array.",
     [lambda: blockdct.idct(C, Q.astype(str)), lambda: blockdct.encode(UNIT_IMAGE, Q.astype(str))]),
    ("a fractional table, to quantise", ValueError, "quantise: every entry of q must be a whole number from 1 to 65535, "
     "and q[0, 2] is 2.5: idct truncates table entries", [lambda: blockdct.quantise(C, Q / 2)]),
    ("a zero table, to quantise", ValueError, "and q[0, 0] is 0.0", [lambda: blockdct.quantise(C, np.zeros((8, 8)))]),
    ("a fractional or zero table, to the codec", ValueError, "Quantisation table entries must be whole numbers from 1 "
     "to 65535.", [lambda: blockdct.encode(UNIT_IMAGE, Q / 2), lambda: blockdct.decode(C, np.zeros((8, 8)), (24, 40))]),
    ("a plane of another size", ValueError, "from_plane: plane must be of shape (8 rows, 8 cols)",
     [lambda: blockdct.from_plane(np.zeros((12, 16)))]),
    ("a stack to to_plane", ValueError, "to_plane: blocks must be of shape (rows, cols, 8, 8)",
     [lambda: blockdct.to_plane(np.zeros((15, 8, 8)))]),
    ("a keyword typo", TypeError, "got an unexpected keyword argument 'outt'",
     [lambda: blockdct.dct(np.zeros((8, 8)), outt=np.zeros((8, 8)))]),
    ("no table", TypeError, "missing 1 required positional argument: 'q'", [lambda: blockdct.encode(UNIT_IMAGE)]),
    ("a complex image", TypeError, "Image must be of dtype uint8", [lambda: blockdct.encode(UNIT_IMAGE * 1j, Q)]),
]

# A Dask array handed to the NumPy calls, which would compute it whole in memory, and a NumPy
# array handed to blockdct.dask's: refused, naming the other call.
dask = pytest.importorskip("dask.array", reason="Debian's python3-dask is not installed")
import blockdct.dask  # noqa: E402

BIG = dask.zeros((24, 40), dtype=np.uint8, chunks=8)
MISTAKES += [
    ("a Dask image, to encode", TypeError, "encode takes NumPy arrays, and this is a Dask array: call "
     "blockdct.dask.encode, which works chunk by chunk", [lambda: blockdct.encode(BIG, Q)]),
    ("Dask blocks, to dct", TypeError, "call blockdct.dask.dct", [lambda: blockdct.dct(dask.zeros((3, 8, 8)))]),
    ("a Dask image, to encode on workers", TypeError, "call blockdct.dask.encode",
     [lambda: blockdct.encode(BIG, Q, workers=4)]),
    ("workers to blockdct.dask", TypeError, "Give the cluster its processes and threads instead: "
     "LocalCluster(n_workers=4, threads_per_worker=1), or python -m dask worker --nworkers 4 --nthreads 1. It is 4.",
     [lambda: blockdct.dask.encode(BIG, Q, workers=4), lambda: blockdct.dask.decode(dask.zeros((3, 5, 8, 8)), Q,
                                                                                    (24, 40), workers=4),
      lambda: blockdct.dask.dct(dask.zeros((3, 8, 8)), workers=4),
      lambda: blockdct.dask.idct(dask.zeros((3, 8, 8)), Q, workers=4)]),
    ("a Dask image, to blocks", TypeError, "blocks takes NumPy arrays, and this is a Dask array: call .compute() on it "
     "first, if it fits in memory", [lambda: blockdct.blocks(BIG)]),
    ("a NumPy image, to blockdct.dask", TypeError, "blockdct.dask.encode takes a Dask array; for ndarray call "
     "blockdct.encode.", [lambda: blockdct.dask.encode(UNIT_IMAGE, Q)]),
    ("a stack of images, to blockdct.dask", blockdct.ImageWarning, "[blockdct.dask.encode(i, q) for i in img]",
     [lambda: blockdct.dask.encode(dask.from_array(GREYS, chunks=(6, 8, 40)), Q)]),
    ("a channels-first image, to blockdct.dask", blockdct.ImageWarning, "np.moveaxis(img, 0, -1)",
     [lambda: blockdct.dask.encode(dask.from_array(CHANNELS_FIRST, chunks=(3, 8, 40)), Q)]),
]


@pytest.mark.parametrize("mistake, kind, says, calls", MISTAKES, ids=[m[0] for m in MISTAKES])
def test_each_mistake_has_one_message_wherever_it_is_made(mistake, kind, says, calls):
    seen = [outcome(call) for call in calls]
    for k, (got, message) in enumerate(seen):
        assert got is kind, f"{mistake}, call {k}: {got} {message!r}"
        assert says in message, f"{mistake}, call {k}: {message!r}"
    if kind is not TypeError or says:
        # One sentence, whatever the shape of the input it names.
        same = {re.sub(r"\((\d+, )*\d*,?\)", "(...)", message) for _, message in seen}
        assert len(same) == 1, f"{mistake}: {[m for _, m in seen]}"


def test_the_int8_message_speaks_of_int8_alone():
    _, message = outcome(lambda: blockdct.blocks(SHIFTED))
    assert "int8" in message and "16" not in message and "uint" not in message.replace("to_uint8", "")


def test_dct_and_idct_still_take_any_values():
    for values in (np.full((8, 8), np.nan), np.full((8, 8), 0.5), np.full((8, 8), 1e12)):
        assert outcome(lambda: blockdct.dct(values)) == (None, None)
        assert outcome(lambda: blockdct.idct(values, Q)) == (None, None)


def hint(message):
    """The conversion that a message gives for its image: the first blockdct.to_uint8(...)
    expression in it, or in what it says of its own dtype ("For this one: ...")."""
    found = re.findall(r"blockdct\.to_uint8\((?:[^()]|\([^()]*\))*\)", message.split("For this one:")[-1])
    assert found, message
    return found[0]


@pytest.mark.parametrize("img, call", [
    (UNIT, blockdct.blocks), (UNIT, lambda img: blockdct.encode(img, Q)), (LUMA, blockdct.blocks),
    (WIDE, blockdct.blocks), (WIDE, lambda img: blockdct.encode(img, Q)), (SHIFTED, blockdct.blocks),
    (SHIFTED, lambda img: blockdct.encode(img, Q)), (MASK, blockdct.blocks), (MASK, lambda img: blockdct.encode(img, Q)),
    (MASK.astype(np.uint8), blockdct.blocks), (MASK.astype(np.uint8), lambda img: blockdct.encode(img, Q)),
    (UNIT_IMAGE.astype(np.int16), lambda img: blockdct.encode(img, Q)),
], ids=["0..1, blocks", "0..1, encode", "fractions, blocks", "uint16, blocks", "uint16, encode", "int8, blocks",
        "int8, encode", "mask, blocks", "mask, encode", "uint8 mask, blocks", "uint8 mask, encode", "int16, encode"])
def test_the_conversion_a_message_gives_makes_composed_and_fused_agree(img, call):
    _, message = outcome(lambda: call(img))
    converted = eval(hint(message), {"blockdct": blockdct, "np": np, "img": img})  # noqa: S307 - our own message
    assert converted.dtype == np.uint8 and converted.shape == img.shape
    assert outcome(lambda: blockdct.blocks(converted)) == (None, None), "the converted image passes as it is"
    composed = blockdct.quantise(blockdct.dct(blockdct.blocks(converted) - 128), Q)
    assert np.array_equal(blockdct.encode(converted, Q), composed)


@pytest.mark.parametrize("img", [UNIT, WIDE, SHIFTED, MASK], ids=["0..1", "uint16", "int8", "mask"])
def test_blocks_and_encode_give_one_conversion_of_an_image(img):
    said = [outcome(lambda: blockdct.blocks(img))[1], outcome(lambda: blockdct.encode(img, Q))[1]]
    assert hint(said[0]) == hint(said[1]), said


def test_the_channels_first_hint_gives_the_image():
    fixed = np.moveaxis(CHANNELS_FIRST, 0, -1)
    assert outcome(lambda: blockdct.encode(fixed, Q)) == (None, None)
    assert blockdct.encode(fixed, Q).shape == (3, 5, 3, 8, 8)
    assert np.array_equal(blockdct.encode(fixed, Q), blockdct.quantise(blockdct.dct(blockdct.blocks(fixed) - 128), Q))


def test_the_reshape_hint_gives_the_table():
    assert np.array_equal(np.reshape(ROW, (8, 8)), Q)
    assert np.array_equal(blockdct.idct(C, np.reshape(ROW, (8, 8))), blockdct.idct(C, Q))


# Mistakes that no call can tell from a right call: taken as asked, and the docstring of the
# call says what happens and what to pass instead.
DOCUMENTED = [
    # mistake, the call, the function whose docstring says it, what it says
    ("uint8 samples less 128, wrapped", lambda: blockdct.dct(UNIT_IMAGE[:8, :8] - 128), blockdct.dct,
     "in uint8 arithmetic ``img - 128`` wraps around"),
    ("an Octave stack of 8 blocks", lambda: blockdct.dct(OCTAVE_STACK[:, :, :8]), blockdct.dct,
     "pass ``np.moveaxis(S, 2, 0)``"),
    ("NaN and infinite samples to dct", lambda: blockdct.dct(np.full((8, 8), np.inf)), blockdct.dct,
     "NaN, infinities and values beyond the 32-bit range become -2^31"),
    ("a fractional or zero table to idct", lambda: blockdct.idct(C, np.zeros((8, 8))), blockdct.idct,
     "0.9 and 0 as 0, which gives 128 everywhere"),
    ("idct of dct's result, not quantised", lambda: blockdct.idct(blockdct.dct(np.zeros((8, 8))), np.ones((8, 8))),
     blockdct.idct, "not the inverse of ``dct``"),
    ("a transposed table", lambda: blockdct.idct(C, Q.T), blockdct.table, "In the orientation of a coefficient block"),
    ("quantised coefficients quantised again", lambda: blockdct.quantise(C, Q), blockdct.quantise,
     "would be quantised again"),
    ("more threads than cores", lambda: blockdct.dct(C, workers=10**6), blockdct.dct,
     "more threads than cores only cost time"),
    ("a NumPy integer for workers", lambda: blockdct.encode(UNIT_IMAGE, Q, workers=np.int64(4)), blockdct.dct,
     "NumPy's integers too"),
    ("a mask to blockdct.dask", lambda: blockdct.dask.encode(dask.from_array(MASK.astype(np.uint8), chunks=8), Q),
     blockdct.dask.encode, "The warnings about an image's values (a mask of 0s and 1s, say) are not given"),
]


@pytest.mark.parametrize("mistake, call, function, says", DOCUMENTED, ids=[m[0] for m in DOCUMENTED])
def test_what_no_call_can_tell_is_documented(mistake, call, function, says):
    assert outcome(call) == (None, None), mistake
    assert says in " ".join(function.__doc__.split()), f"{mistake}: {function.__name__}'s docstring"


WARNED = [(m[0], k, call) for m in MISTAKES if issubclass(m[1], Warning) for k, call in enumerate(m[3])]


@pytest.mark.parametrize("mistake, k, call", WARNED, ids=[f"{m}, call {k}" for m, k, _ in WARNED])
def test_warnings_point_at_the_callers_line(mistake, k, call):
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        call()
    # The line of the lambda that calls the package, not one inside it or above the lambda.
    where = [(w.filename, w.lineno) for w in caught]
    assert where == [(__file__, call.__code__.co_firstlineno)], f"{mistake}, call {k}: {where}"


# Each fault of an out= array, named after the sentence that says what out must be.
OUT_FAULTS = [
    ("float32", np.zeros((2, 8, 8), np.float32), "out is of dtype float32."),
    ("int64", np.zeros((2, 8, 8), np.int64), "out is of dtype int64."),
    ("big-endian", np.zeros((2, 8, 8), ">f8"), "out is float64 of the other byte order."),
    ("read-only", np.zeros((2, 8, 8)), "out is read-only."),
    ("Fortran order", np.asfortranarray(np.zeros((2, 8, 8))), "out is not C-contiguous."),
    ("strided", np.zeros((2, 8, 16))[:, :, ::2], "out is not C-contiguous."),
    ("another shape", np.zeros((16, 8)), "out is of shape (16, 8)."),
    ("one block fewer", np.zeros((1, 8, 8)), "out is of shape (1, 8, 8)."),
    ("a list", [[[0.0] * 8] * 8] * 2, "out is a list, not an ndarray."),
]
OUT_FAULTS[3][1].flags.writeable = False


@pytest.mark.parametrize("what, out, fault", OUT_FAULTS, ids=[f[0] for f in OUT_FAULTS])
def test_an_unusable_out_is_told_its_fault(what, out, fault):
    said = "Output array must be a writable C-contiguous float64 array of the input's shape. The input's shape is " \
           f"(2, 8, 8). {fault}"
    for call in (lambda: blockdct.dct(np.ones((2, 8, 8)), out=out), lambda: blockdct.idct(np.ones((2, 8, 8)), Q, out=out)):
        assert outcome(call) == (ValueError, said), what
