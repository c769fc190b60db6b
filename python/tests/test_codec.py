"""encode and decode against the chain of calls they fuse, on a table of images, layouts
and tables; every refusal with its message; inputs never written; threads."""

from concurrent.futures import ThreadPoolExecutor

import numpy as np
import pytest

import blockdct
from blockdct import _ext, _helpers


def composed_encode(img, q):
    return blockdct.quantise(blockdct.dct(blockdct.blocks(img) - 128), q)


def composed_decode(c, q, shape):
    return blockdct.image(blockdct.idct(c, q), shape).astype(np.uint8)


def picture(shape, seed):
    """Smooth rows and columns with noise, so that blocks have both low and high frequencies."""
    rng = np.random.default_rng(seed)
    y, x = np.ogrid[0:shape[0], 0:shape[1]]
    base = 128 + 100 * np.sin(x / 5 + seed) * np.cos(y / 3)
    if len(shape) == 3:
        base = base[:, :, None] + 20 * np.arange(shape[2])
    return np.clip(base + rng.integers(-40, 40, shape), 0, 255).astype(np.uint8)


BIG = picture((41, 59, 3), 7)
IMAGES = {
    "1x1": picture((1, 1), 1),
    "8x8": picture((8, 8), 2),
    "16x24": picture((16, 24), 3),
    "37x45": picture((37, 45), 4),
    "1x100": picture((1, 100), 5),
    "100x3": picture((100, 3), 6),
    "9x17x3": picture((9, 17, 3), 8),
    "5x7x1": picture((5, 7, 1), 9),
    "64x8x4": picture((64, 8, 4), 10),
    "rows reversed": BIG[::-1, :, 0],
    "columns reversed": BIG[:, ::-1, 1],
    "every axis reversed": BIG[::-1, ::-1, ::-1],
    "strided": BIG[1::2, ::3],
    "Fortran order": np.asfortranarray(BIG[:, :, 2]),
    "transposed": BIG[:, :, 0].T,
    "planes stored apart": np.moveaxis(np.ascontiguousarray(np.moveaxis(BIG, 2, 0)), 0, 2),
    "all 0": np.zeros((13, 11), np.uint8),
    "all 255": np.full((13, 11, 2), 255, np.uint8),
    "checkerboard 0/255": (255 * (np.indices((24, 24)).sum(axis=0) % 2)).astype(np.uint8),
}
LARGE = np.random.default_rng(11).integers(1, 65536, (8, 8))
LARGE[0, 1] = 65535
TABLES = {
    "quality 75": blockdct.table(75),
    "chroma 10": blockdct.table(10, "chroma"),
    "all ones": np.ones((8, 8), np.uint8),
    "all 255": np.full((8, 8), 255.0),
    "large, up to 65535": LARGE,
}


@pytest.mark.parametrize("table", TABLES, ids=list(TABLES))
@pytest.mark.parametrize("name", IMAGES, ids=list(IMAGES))
def test_fused_equals_composed(name, table):
    img, q = IMAGES[name], TABLES[table]
    c = blockdct.encode(img, q)
    expected = composed_encode(img, q)
    assert c.dtype == np.int16 and c.flags.c_contiguous
    assert c.shape == expected.shape and np.array_equal(c, expected), f"{name}, {table}: encode"
    out = blockdct.decode(c, q, img.shape)
    back = composed_decode(c, q, img.shape)
    assert out.dtype == np.uint8 and out.shape == img.shape
    assert np.array_equal(out, back), f"{name}, {table}: decode"


PER_CHANNEL = {
    # what, the image, its tables (C, 8, 8)
    "YCbCr-like, luma and chroma": (IMAGES["9x17x3"], np.stack([blockdct.table(75)] + 2 * [blockdct.table(75, "chroma")])),
    "four channels, four tables": (IMAGES["64x8x4"], np.stack([blockdct.table(q) for q in (5, 30, 60, 95)])),
    "every axis reversed, uint16 tables": (IMAGES["every axis reversed"],
                                           np.stack([LARGE, np.ones((8, 8)), blockdct.table(20)]).astype(np.uint16)),
    "one channel, one table of (1, 8, 8)": (IMAGES["5x7x1"], blockdct.table(40)[None]),
    "tables transposed in memory": (IMAGES["planes stored apart"],
                                    np.stack([blockdct.table(q) for q in (10, 50, 90)]).transpose(0, 2, 1).copy().transpose(0, 2, 1)),
}


@pytest.mark.parametrize("what", PER_CHANNEL, ids=list(PER_CHANNEL))
def test_a_table_per_channel_equals_each_channel_alone(what):
    img, q = PER_CHANNEL[what]
    c = blockdct.encode(img, q)
    out = blockdct.decode(c, q, img.shape)
    for k in range(img.shape[2]):
        plane = img[:, :, k]
        expected = composed_encode(plane, q[k])
        assert np.array_equal(c[:, :, k], expected), f"{what}: encode, channel {k}"
        assert np.array_equal(out[:, :, k], composed_decode(expected, q[k], plane.shape)), f"{what}: decode, channel {k}"
    # Tables all alike are the one table.
    same = np.stack([q[0]] * img.shape[2])
    assert np.array_equal(blockdct.encode(img, same), blockdct.encode(img, q[0])), what


def wide(shape, seed):
    """Coefficients of every kind idct takes: wide, fractional, negative, NaN and infinite."""
    rng = np.random.default_rng(seed)
    c = np.round((rng.random(shape) - 0.5) * 2.0 ** rng.integers(2, 40, shape), 1)
    c.flat[::97] = np.nan
    c.flat[5::101] = np.inf
    c.flat[7::103] = -np.inf
    return c


def unaligned(c):
    """c's values as int16 at an odd address."""
    raw = np.zeros(c.size * 2 + 1, np.uint8)
    u = raw[1:].view(np.int16).reshape(c.shape)
    u[...] = c
    assert not u.flags.aligned
    return u


SMALL = blockdct.encode(IMAGES["37x45"], blockdct.table(30))
COLOUR = blockdct.encode(IMAGES["9x17x3"], blockdct.table(30))
COEFFICIENTS = {
    # what, coefficients, the image's shape
    "float64, wide values": (wide(SMALL.shape, 1), (37, 45)),
    "float64, Fortran order": (np.asfortranarray(wide(COLOUR.shape, 2)), (9, 17, 3)),
    "int16, blocks reversed": (SMALL[::-1, ::-1], (37, 45)),
    "int16, rows and columns swapped": (SMALL.transpose(0, 1, 3, 2), (37, 45)),
    "int16, channels reversed": (COLOUR[:, :, ::-1], (9, 17, 3)),
    "int16, big-endian": (SMALL.astype(">i2"), (37, 45)),
    "int16, unaligned": (unaligned(COLOUR), (9, 17, 3)),
    "int16, unaligned, one plane": (unaligned(SMALL), (37, 45)),
    "int16, unaligned and strided": (unaligned(COLOUR)[:, ::-1, ::2], (9, 17, 2)),
    "float64, big-endian": (wide(COLOUR.shape, 3).astype(">f8"), (9, 17, 3)),
    "int32": (SMALL.astype(np.int32) * 3, (37, 45)),
    "int64, beyond 2**53": (SMALL.astype(np.int64) * 2 ** 50 + 7, (37, 45)),
    "uint16": (SMALL.astype(np.uint16), (37, 45)),
    "float32": (wide(COLOUR.shape, 4).astype(np.float32), (9, 17, 3)),
    "float16": (SMALL.astype(np.float16), (37, 45)),
    "bool": (SMALL > 0, (37, 45)),
    # Rows wider than a chunk of blocks, and blocks of more channels than a chunk holds.
    "int32, 38 blocks a row": (np.random.default_rng(12).integers(-900, 900, (2, 38, 8, 8)), (9, 300)),
    "float32, 13 blocks of 4 channels a row": (wide((2, 13, 4, 8, 8), 5).astype(np.float32), (16, 100, 4)),
    "uint8, 40 channels": (np.random.default_rng(13).integers(0, 9, (1, 2, 40, 8, 8), dtype=np.uint8), (8, 16, 40)),
    "int16, unaligned, 38 blocks a row": (unaligned(np.random.default_rng(14).integers(-900, 900, (2, 38, 8, 8))), (9, 300)),
    "int16, big-endian, 40 channels": (np.random.default_rng(15).integers(-99, 99, (1, 2, 40, 8, 8)).astype(">i2"), (8, 16, 40)),
}


@pytest.mark.parametrize("what", COEFFICIENTS, ids=list(COEFFICIENTS))
def test_decode_any_coefficients_as_idct_takes_them(what):
    c, shape = COEFFICIENTS[what]
    q = blockdct.table(40)
    with np.errstate(invalid="ignore"):
        expected = composed_decode(c, q, shape)
    assert np.array_equal(blockdct.decode(c, q, shape), expected), what


def test_empty_images_give_no_blocks_and_back():
    for shape in [(0, 5), (9, 0), (0, 0, 3), (4, 4, 0)]:
        c = blockdct.encode(np.zeros(shape, np.uint8), np.ones((8, 8)))
        assert c.shape == (-(-shape[0] // 8), -(-shape[1] // 8)) + shape[2:] + (8, 8) and c.dtype == np.int16, shape
        out = blockdct.decode(c, np.ones((8, 8)), shape)
        assert out.shape == shape and out.dtype == np.uint8, shape


Q = np.ones((8, 8))
IMG = np.zeros((9, 9), np.uint8)
C22 = np.zeros((2, 2, 8, 8), np.int16)
# The sentences as users read them, written out here rather than taken from the package.
NOT_UINT8 = (
    "Image must be of dtype uint8: convert it with blockdct.to_uint8(255 * img) "
    "if its values are 0..1, or with blockdct.to_uint8(img) if they are 0..255."
)
BAD_IMAGE = "Image must be an (H, W) or (H, W, C) array."
NOT_REAL = "Input argument must be a real, full numeric array."
TABLE_NOT_REAL = "Quantisation table must be a real, full numeric array."
TABLES_SHAPE = (
    "Quantisation table must be of shape (8, 8), or (C, 8, 8) for one per channel; "
    "64 values in a row become one with np.reshape(q, (8, 8))."
)
TABLE_VALUES = "Quantisation table entries must be whole numbers from 1 to 65535."
TABLE_COUNT = "Quantisation tables of shape (C, 8, 8) must be one for each of the image's C channels."
BAD_SHAPE = "Image shape must be (H, W) or (H, W, C), in whole numbers."
BAD_STACK = (
    "Coefficients must be of shape (ceil(H/8), ceil(W/8), 8, 8), or (ceil(H/8), ceil(W/8), C, 8, 8), "
    "for an image of shape (H, W) or (H, W, C)."
)
REFUSALS = [
    # call, exception, its message (the start of it, where the rest is what was found)
    (lambda: blockdct.encode(IMG.astype(np.float64), Q), TypeError, NOT_UINT8 + " Its dtype is float64."),
    (lambda: blockdct.encode(IMG.astype(np.uint16), Q), TypeError, NOT_UINT8),
    (lambda: blockdct.encode(IMG.astype(np.int8), Q), TypeError, NOT_UINT8),
    (lambda: blockdct.encode(IMG.astype(bool), Q), TypeError, NOT_UINT8),
    (lambda: blockdct.encode(IMG.astype(complex), Q), TypeError, NOT_UINT8),
    (lambda: blockdct.encode([[1, 2], [3, 4]], Q), TypeError, NOT_UINT8),
    (lambda: blockdct.encode([[1, 2], [3]], Q), TypeError, NOT_UINT8),
    (lambda: blockdct.encode(np.zeros(9, np.uint8), Q), ValueError, BAD_IMAGE + " Its shape is (9,)."),
    (lambda: blockdct.encode(np.zeros((8, 8, 3, 2), np.uint8), Q), ValueError, BAD_IMAGE),
    (lambda: blockdct.encode(np.uint8(7), Q), ValueError, BAD_IMAGE),
    (lambda: blockdct.encode(IMG, Q.astype(complex)), TypeError, TABLE_NOT_REAL),
    (lambda: blockdct.encode(IMG, "table"), TypeError, TABLE_NOT_REAL),
    (lambda: blockdct.encode(IMG, np.ones(64)), ValueError, TABLES_SHAPE + " Its shape is (64,)."),
    (lambda: blockdct.encode(IMG, np.ones((8, 8, 1))), ValueError, TABLES_SHAPE),
    (lambda: blockdct.encode(IMG, np.ones((8, 7))), ValueError, TABLES_SHAPE),
    (lambda: blockdct.encode(IMG, np.ones((2, 2, 8, 8))), ValueError, TABLES_SHAPE),
    (lambda: blockdct.encode(IMG, Q.T[::2]), ValueError, TABLES_SHAPE),
    (lambda: blockdct.encode(IMG, np.zeros((8, 8))), ValueError, TABLE_VALUES),
    (lambda: blockdct.encode(IMG, np.full((8, 8), 1.5)), ValueError, TABLE_VALUES),
    (lambda: blockdct.encode(IMG, np.full((8, 8), 65536)), ValueError, TABLE_VALUES),
    (lambda: blockdct.encode(IMG, np.full((8, 8), -3)), ValueError, TABLE_VALUES),
    (lambda: blockdct.encode(IMG, np.full((8, 8), np.nan)), ValueError, TABLE_VALUES),
    (lambda: blockdct.encode(IMG, np.full((8, 8), np.inf)), ValueError, TABLE_VALUES),
    (lambda: blockdct.encode(BIG, np.stack([Q, Q, 0 * Q])), ValueError, TABLE_VALUES),
    (lambda: blockdct.encode(BIG, np.ones((2, 8, 8))), ValueError,
     TABLE_COUNT + " The image has 3 channels and the tables' shape is (2, 8, 8)."),
    (lambda: blockdct.encode(IMG, np.ones((3, 8, 8))), ValueError, TABLE_COUNT),
    (lambda: blockdct.decode(C22.astype(complex), Q, (16, 16)), TypeError, NOT_REAL),
    (lambda: blockdct.decode(np.full(C22.shape, "1"), Q, (16, 16)), TypeError, NOT_REAL),
    (lambda: blockdct.decode(C22, Q.astype(complex), (16, 16)), TypeError, TABLE_NOT_REAL),
    (lambda: blockdct.decode(C22, np.ones((4, 16)), (16, 16)), ValueError, TABLES_SHAPE + " Its shape is (4, 16)."),
    (lambda: blockdct.decode(C22, np.full((8, 8), 0.5), (16, 16)), ValueError, TABLE_VALUES),
    (lambda: blockdct.decode(C22, np.ones((2, 8, 8)), (16, 16)), ValueError, TABLE_COUNT),
    (lambda: blockdct.decode(np.zeros((2, 2, 3, 8, 8)), np.ones((2, 8, 8)), (16, 16, 3)), ValueError, TABLE_COUNT),
    (lambda: blockdct.decode(C22, Q, (16,)), ValueError, BAD_SHAPE + " It is (16,)."),
    (lambda: blockdct.decode(C22, Q, (16, 16, 1, 1)), ValueError, BAD_SHAPE),
    (lambda: blockdct.decode(C22, Q, (16, 16.0)), ValueError, BAD_SHAPE),
    (lambda: blockdct.decode(C22, Q, (16, -16)), ValueError, BAD_SHAPE),
    (lambda: blockdct.decode(C22, Q, (True, 16)), ValueError, BAD_SHAPE),
    (lambda: blockdct.decode(C22, Q, (np.True_, 16)), ValueError, BAD_SHAPE),
    (lambda: blockdct.decode(C22, Q, 16), ValueError, BAD_SHAPE),
    (lambda: blockdct.decode(C22, Q, "16"), ValueError, BAD_SHAPE),
    (lambda: blockdct.decode(C22, Q, {16: 1, 15: 2}), ValueError, BAD_SHAPE + " It is {16: 1, 15: 2}."),
    (lambda: blockdct.decode(C22, Q, {16, 15}), ValueError, BAD_SHAPE),
    (lambda: blockdct.decode(C22, Q, (16, 2 ** 70)), ValueError, BAD_SHAPE),
    (lambda: blockdct.decode(C22, Q, (16, 24)), ValueError,
     BAD_STACK + " For an image of shape (16, 24) that is (2, 3, 8, 8), not (2, 2, 8, 8)."),
    (lambda: blockdct.decode(C22, Q, (17, 16)), ValueError, BAD_STACK),
    (lambda: blockdct.decode(C22, Q, (16, 16, 3)), ValueError, BAD_STACK),
    (lambda: blockdct.decode(np.zeros((2, 2, 3, 8, 8)), Q, (16, 16)), ValueError, BAD_STACK),
    (lambda: blockdct.decode(np.zeros((2, 2, 3, 8, 8)), Q, (16, 16, 2)), ValueError, BAD_STACK),
    (lambda: blockdct.decode(np.zeros((2, 2, 8, 7)), Q, (16, 16)), ValueError, BAD_STACK),
    (lambda: blockdct.decode(np.zeros((4, 8, 8)), Q, (16, 16)), ValueError, BAD_STACK),
    # The extension's own checks, for calls that bypass the package's.
    (lambda: _ext.encode(IMG.astype(np.int8), Q), TypeError, NOT_UINT8),
    (lambda: _ext.decode(C22, Q, np.array([16, 16.0])), ValueError, BAD_SHAPE),
]


@pytest.mark.parametrize("k", range(len(REFUSALS)))
def test_refusals(k):
    call, error, message = REFUSALS[k]
    with pytest.raises(error) as raised:
        call()
    assert str(raised.value).startswith(message), f"case {k}: {raised.value!r}, not {message!r}"
    # What the call found follows the sentence, after one space.
    assert str(raised.value) == message or str(raised.value)[len(message)] == " ", f"case {k}: {raised.value!r}"


def test_inputs_are_never_written():
    img = BIG[::-1, 1:]
    q = blockdct.table(60).astype(np.float32)
    kept_img, kept_q = img.copy(), q.copy()
    c = blockdct.encode(img, q)
    assert np.array_equal(img, kept_img) and np.array_equal(q, kept_q), "encode"
    for coef in (c, c.astype(np.float64), c.astype(np.int32), c[:, ::-1]):
        kept = coef.copy()
        blockdct.decode(coef, q, img.shape)
        assert np.array_equal(coef, kept) and np.array_equal(q, kept_q), f"decode of {coef.dtype}"


def test_threads_give_one_threads_results():
    images = [picture(shape, k) for k, shape in enumerate([(480, 640), (37, 45), (256, 300, 3), (8, 8),
                                                           (301, 199), (720, 130), (64, 2000), (999, 3)])]
    q = blockdct.table(75)

    def codec(img):
        c = blockdct.encode(img, q)
        return c, blockdct.decode(c, q, img.shape)

    alone = [codec(img) for img in images]
    with ThreadPoolExecutor(max_workers=4) as pool:
        together = list(pool.map(codec, images * 3))
    for k, (c, out) in enumerate(together):
        c1, out1 = alone[k % len(images)]
        assert np.array_equal(c, c1) and np.array_equal(out, out1), f"image {k % len(images)}"


# The table rule: a whole number from 1 to 65535; each case with whether it is an entry.
TABLE_ENTRIES = [(1, True), (2, True), (255, True), (65535, True), (0, False), (-1, False), (65536, False),
                 (0.5, False), (1.5, False), (65534.5, False), (1 - 2 ** -52, False), (1 + 2 ** -52, False),
                 (65535 + 2 ** -37, False), (-0.0, False), (2 ** 53, False), (np.nan, False), (np.inf, False),
                 (-np.inf, False)]


@pytest.mark.parametrize("v, entry", TABLE_ENTRIES)
def test_quantise_holds_the_codecs_table_rule(v, entry):
    """quantise states the table rule in Python; the codec takes it from the library."""
    assert (_helpers._not_whole_entry(np.full((8, 8), float(v))) is None) == entry, v
    q = np.ones((8, 8))
    q[3, 5] = v
    for call in (lambda: blockdct.encode(IMG, q), lambda: blockdct.decode(C22, q, (16, 16)),
                 lambda: blockdct.quantise(np.zeros((8, 8)), q)):
        try:
            call()
            taken = True
        except ValueError:
            taken = False
        assert taken == entry, v
