"""Chroma subsampling and recompression against their statement written out here in NumPy:
each chroma sample the mean of its 2x1 or 2x2 group rounded half up, the last row and column
repeated past the edge; back by repetition and a crop; each plane through the composed chain
(blocks, dct, quantise; idct, image) at its own size. Recompression against decode followed
by encode. And the mistakes a first call makes, each refused with its sentence."""

import numpy as np
import pytest

import blockdct
from blockdct import _ext


def down(plane, subsampling):
    """The statement's downsampling of one plane, in integers."""
    p = plane.astype(np.int64)
    if subsampling == "4:4:4":
        return plane
    if p.shape[1] % 2:
        p = np.concatenate([p, p[:, -1:]], axis=1)
    if subsampling == "4:2:2":
        return ((p[:, 0::2] + p[:, 1::2] + 1) >> 1).astype(np.uint8)
    if p.shape[0] % 2:
        p = np.concatenate([p, p[-1:, :]], axis=0)
    return ((p[0::2, 0::2] + p[0::2, 1::2] + p[1::2, 0::2] + p[1::2, 1::2] + 2) >> 2).astype(np.uint8)


def up(plane, subsampling, height, width):
    """The statement's upsampling: each sample repeated into its group, cropped."""
    rows = 2 if subsampling == "4:2:0" else 1
    cols = 1 if subsampling == "4:4:4" else 2
    return np.repeat(np.repeat(plane, rows, axis=0), cols, axis=1)[:height, :width]


def plane_encode(plane, q):
    return blockdct.quantise(blockdct.dct(blockdct.blocks(plane) - 128), q).astype(np.int16)


def plane_decode(c, q, shape):
    return blockdct.image(blockdct.idct(c, q), shape).astype(np.uint8)


def model_encode(img, q, subsampling):
    qs = [q] * 3 if q.ndim == 2 else list(q)
    return tuple(plane_encode(down(img[:, :, k], "4:4:4" if k == 0 else subsampling), qs[k]) for k in range(3))


def model_decode(planes, q, shape, subsampling):
    qs = [q] * 3 if q.ndim == 2 else list(q)
    h, w = shape[:2]
    out = []
    for k in range(3):
        s = "4:4:4" if k == 0 else subsampling
        size = (h if s != "4:2:0" else (h + 1) // 2, w if s == "4:4:4" else (w + 1) // 2)
        out.append(up(plane_decode(planes[k], qs[k], size), s, h, w))
    return np.stack(out, axis=2)


def picture(shape, seed):
    rng = np.random.default_rng(seed)
    y, x = np.ogrid[0:shape[0], 0:shape[1]]
    base = 128 + 90 * np.sin(x / 4 + seed) * np.cos(y / 3)
    if len(shape) == 3:
        base = base[:, :, None] + 25 * np.arange(shape[2])
    return np.clip(base + rng.integers(-40, 40, shape), 0, 255).astype(np.uint8)


Q1 = blockdct.table(80)
Q3 = np.stack([blockdct.table(70), blockdct.table(60, "chroma"), blockdct.table(40, "chroma")])
# Odd and even sides, one sample and one block's worth, a row or column past a block.
SIZES = [(1, 1), (1, 2), (2, 1), (1, 17), (17, 1), (2, 2), (3, 5), (8, 8), (9, 9), (15, 17), (16, 16), (33, 47)]
SUBSAMPLINGS = ["4:2:2", "4:2:0"]


@pytest.mark.parametrize("size", SIZES, ids=lambda s: f"{s[0]}x{s[1]}")
@pytest.mark.parametrize("subsampling", SUBSAMPLINGS)
@pytest.mark.parametrize("q", [Q1, Q3], ids=["one table", "three tables"])
def test_encode_and_decode_are_the_statement(size, subsampling, q):
    img = picture(size + (3,), sum(size))
    want = model_encode(img, q, subsampling)
    got = blockdct.encode(img, q, subsampling=subsampling)
    assert isinstance(got, tuple) and len(got) == 3
    for k in range(3):
        assert got[k].dtype == np.int16 and got[k].flags.c_contiguous, f"plane {k}"
        assert np.array_equal(got[k], want[k]), f"plane {k}: {got[k].shape}, model {want[k].shape}"
    back = model_decode(want, q, img.shape, subsampling)
    for shape in (img.shape, img.shape[:2]):
        assert np.array_equal(blockdct.decode(want, q, shape, subsampling=subsampling), back), f"shape {shape}"


@pytest.mark.parametrize("case", [
    # (subsampling, Cb samples, the chroma sample (0, 0) they give)
    ("4:2:2", [[1, 2]], 2),
    ("4:2:2", [[254, 255]], 255),
    ("4:2:2", [[7]], 7),
    ("4:2:0", [[0, 0], [0, 2]], 1),
    ("4:2:0", [[0, 0], [0, 1]], 0),
    ("4:2:0", [[255, 255], [255, 255]], 255),
    ("4:2:0", [[10], [13]], 12),  # one column: (10 + 10 + 13 + 13 + 2) >> 2
    ("4:2:0", [[10, 13]], 12),  # one row
], ids=str)
def test_halves_round_up_and_the_edge_repeats(case):
    subsampling, cb, want = case
    cb = np.array(cb, dtype=np.uint8)
    img = np.full(cb.shape + (3,), 128, dtype=np.uint8)
    img[:, :, 1] = cb
    # With a table of ones a flat block's DC term is 8 (v - 128) exactly.
    planes = blockdct.encode(img, np.ones((8, 8)), subsampling=subsampling)
    assert planes[1][0, 0, 0, 0] == 8 * (want - 128)


def test_workers_give_one_threads_planes():
    # Wide enough that each thread's part is a few chroma block rows, and an odd height.
    img = picture((131, 1030, 3), 5)
    for subsampling in SUBSAMPLINGS:
        one = blockdct.encode(img, Q3, subsampling=subsampling)
        many = blockdct.encode(img, Q3, subsampling=subsampling, workers=4)
        assert all(np.array_equal(a, b) for a, b in zip(one, many)), subsampling
        assert np.array_equal(blockdct.decode(one, Q3, img.shape, subsampling=subsampling),
                              blockdct.decode(one, Q3, img.shape, subsampling=subsampling, workers=4)), subsampling
        r1 = blockdct.recompress(one, Q3, Q1, img.shape, subsampling=subsampling)
        r4 = blockdct.recompress(one, Q3, Q1, img.shape, subsampling=subsampling, workers=4)
        assert all(np.array_equal(a, b) for a, b in zip(r1, r4)), subsampling


def test_the_default_is_unchanged():
    img = picture((19, 21, 3), 2)
    assert np.array_equal(blockdct.encode(img, Q3, subsampling="4:4:4"), blockdct.encode(img, Q3))
    c = blockdct.encode(img, Q3)
    assert np.array_equal(blockdct.decode(c, Q3, img.shape, subsampling="4:4:4"), blockdct.decode(c, Q3, img.shape))


RECOMPRESS = [
    # (shape, subsampling, q1, q2)
    ((23, 37), "4:4:4", Q1, blockdct.table(30)),
    ((1, 1), "4:4:4", blockdct.table(95), Q1),
    ((40, 9, 1), "4:4:4", Q1, blockdct.table(50)),
    ((17, 30, 2), "4:4:4", Q1, np.stack([blockdct.table(20), blockdct.table(90)])),
    ((17, 30, 3), "4:4:4", Q3, Q1),
    ((17, 30, 3), "4:2:2", Q1, Q3),
    ((33, 47, 3), "4:2:0", Q3, Q3[::-1]),
    ((1, 9, 3), "4:2:0", Q3, Q1),
    ((9, 1, 3), "4:2:2", Q1, blockdct.table(10)),
    # Tables of ones keep samples that the coarse ones round away.
    ((16, 16, 3), "4:2:0", np.full((8, 8), 50.0), np.ones((8, 8))),
]


@pytest.mark.parametrize("k", range(len(RECOMPRESS)))
def test_recompress_is_decode_then_encode(k):
    shape, subsampling, q1, q2 = RECOMPRESS[k]
    img = picture(shape, k)
    c = blockdct.encode(img, q1, subsampling=subsampling)
    # Coefficients no image gives, which decode to samples limited to 0..255.
    noisy = [p.copy() for p in (c if isinstance(c, tuple) else (c,))]
    rng = np.random.default_rng(k)
    for p in noisy:
        p.flat[rng.integers(0, p.size, max(1, p.size // 40))] = rng.integers(-900, 900, max(1, p.size // 40))
    for given in (c, tuple(noisy) if isinstance(c, tuple) else noisy[0]):
        want = blockdct.encode(blockdct.decode(given, q1, shape, subsampling=subsampling), q2,
                               subsampling=subsampling)
        got = blockdct.recompress(given, q1, q2, shape, subsampling=subsampling)
        if isinstance(want, tuple):
            assert isinstance(got, tuple) and all(np.array_equal(a, b) for a, b in zip(got, want)), f"case {k}"
        else:
            assert got.dtype == np.int16 and np.array_equal(got, want), f"case {k}"


def test_recompress_reads_any_layout_and_whole_numbers_of_any_dtype():
    img = picture((20, 28, 3), 3)
    c = blockdct.encode(img, Q3)
    want = blockdct.recompress(c, Q3, Q1, img.shape)
    fortran = np.asfortranarray(c)
    swapped = c.astype(c.dtype.newbyteorder())
    for given in (fortran, swapped, c.astype(np.float64), c.astype(np.int32), c.tolist()):
        assert np.array_equal(blockdct.recompress(given, Q3, Q1, img.shape), want), type(given)
    planes = blockdct.encode(img, Q3, subsampling="4:2:0")
    want = blockdct.recompress(planes, Q3, Q1, img.shape, subsampling="4:2:0")
    views = [np.asfortranarray(planes[0]), planes[1].astype(np.float32), list(planes[2])]
    got = blockdct.recompress(views, Q3, Q1, img.shape, subsampling="4:2:0")
    assert all(np.array_equal(a, b) for a, b in zip(got, want))


def test_recompress_differs_from_requantising():
    # Decoding limits samples to 0..255 and rounds them, which requantising skips: the
    # composition, not round(c q1 / q2), is what a second compression gives.
    img = picture((64, 64, 3), 11)
    q1, q2 = blockdct.table(90), blockdct.table(60)
    c = blockdct.encode(img, q1)
    requantised = np.round(c * q1 / q2)
    assert not np.array_equal(blockdct.recompress(c, q1, q2, img.shape), requantised)


def test_inputs_are_never_written():
    img = picture((18, 26, 3), 4)
    planes = blockdct.encode(img, Q3, subsampling="4:2:0")
    kept = [p.copy() for p in planes]
    blockdct.decode(planes, Q3, img.shape, subsampling="4:2:0")
    blockdct.recompress(planes, Q3, Q1, img.shape, subsampling="4:2:0")
    assert all(np.array_equal(a, b) for a, b in zip(planes, kept))


IMG = picture((20, 30, 3), 1)
GREY = picture((20, 30), 2)
P420 = blockdct.encode(IMG, Q1, subsampling="4:2:0")
P422 = blockdct.encode(IMG, Q1, subsampling="4:2:2")

MISTAKES = [
    # (what a newcomer writes, the error, the sentence, something the rest must say)
    ("a grey image subsampled", lambda: blockdct.encode(GREY, Q1, subsampling="4:2:0"),
     ValueError, _ext.SUBSAMPLING_CHANNELS, "(20, 30)"),
    ("four channels subsampled", lambda: blockdct.encode(np.dstack([IMG, GREY]), Q1, subsampling="4:2:2"),
     ValueError, _ext.SUBSAMPLING_CHANNELS, "(20, 30, 4)"),
    ("'420' for '4:2:0'", lambda: blockdct.encode(IMG, Q1, subsampling="420"),
     ValueError, _ext.SUBSAMPLING, "subsampling='4:2:0'"),
    ("the number 422", lambda: blockdct.encode(IMG, Q1, subsampling=422),
     ValueError, _ext.SUBSAMPLING, "subsampling='4:2:2'"),
    ("'4:2:1', no such subsampling", lambda: blockdct.encode(IMG, Q1, subsampling="4:2:1"),
     ValueError, _ext.SUBSAMPLING, "'4:2:1'"),
    ("None for the default", lambda: blockdct.decode(P420, Q1, IMG.shape, subsampling=None),
     ValueError, _ext.SUBSAMPLING, "None"),
    ("two planes to decode", lambda: blockdct.decode(P420[:2], Q1, IMG.shape, subsampling="4:2:0"),
     ValueError, _ext.SUBSAMPLED_PLANES, "There are 2"),
    ("one array to decode as planes", lambda: blockdct.decode(P420[0], Q1, IMG.shape, subsampling="4:2:0"),
     ValueError, _ext.SUBSAMPLED_PLANES, "an array of shape (3, 4, 8, 8)"),
    ("planes in the wrong order", lambda: blockdct.decode((P420[1], P420[0], P420[2]), Q1, IMG.shape,
                                                          subsampling="4:2:0"),
     ValueError, _ext.PLANE_STACK, "order Y, Cb, Cr"),
    ("4:2:2 planes decoded at 4:2:0", lambda: blockdct.decode(P422, Q1, IMG.shape, subsampling="4:2:0"),
     ValueError, _ext.PLANE_STACK, "plane 1 (Cb) is 10 x 15 samples, (2, 2, 8, 8), not (3, 2, 8, 8)"),
    ("the chroma plane's shape as the image's", lambda: blockdct.decode(P420, Q1, (10, 15, 3),
                                                                        subsampling="4:2:0"),
     ValueError, _ext.PLANE_STACK, "not a chroma plane's"),
    ("q of two tables", lambda: blockdct.encode(IMG, Q3[:2], subsampling="4:2:0"),
     ValueError, _ext.TABLE_COUNT, "(2, 8, 8)"),
    ("q of two tables to decode", lambda: blockdct.decode(P420, Q3[:2], IMG.shape, subsampling="4:2:0"),
     ValueError, _ext.TABLE_COUNT, "(2, 8, 8)"),
    ("a quality for the table", lambda: blockdct.encode(IMG, 75, subsampling="4:2:0"),
     ValueError, _ext.TABLES_SHAPE, "table(75)"),
    ("subsampling forgotten on decode", lambda: blockdct.decode(P420, Q1, IMG.shape),
     ValueError, _ext.PLANES_NEED_SUBSAMPLING, "(3, 4, 8, 8), (2, 2, 8, 8), (2, 2, 8, 8)"),
    ("subsampling forgotten on recompress", lambda: blockdct.recompress(list(P422), Q1, Q1, IMG.shape),
     ValueError, _ext.PLANES_NEED_SUBSAMPLING, "'4:4:4'"),
    ("a shape for subsampled planes of four channels",
     lambda: blockdct.decode(P420, Q1, (20, 30, 4), subsampling="4:2:0"),
     ValueError, _ext.SUBSAMPLING_CHANNELS, "(20, 30, 4)"),
    ("a shape of words", lambda: blockdct.decode(P420, Q1, "20x30", subsampling="4:2:0"),
     ValueError, _ext.BAD_SHAPE, "'20x30'"),
    ("fractional coefficients to recompress", lambda: blockdct.recompress(P420[0] / 3, Q1, Q1, (20, 30)),
     ValueError, _ext.COEFFICIENTS_INT16, "float64"),
    ("text for a plane", lambda: blockdct.decode(("a", P420[1], P420[2]), Q1, IMG.shape, subsampling="4:2:0"),
     TypeError, _ext.COEFFICIENTS_INT16, "Plane Y"),
    ("a stack of another image to recompress", lambda: blockdct.recompress(P420[0], Q1, Q1, (30, 20)),
     ValueError, _ext.BAD_STACK, "(4, 3, 8, 8), not (3, 4, 8, 8)"),
    ("a float image subsampled", lambda: blockdct.encode(IMG / 255, Q1, subsampling="4:2:0"),
     TypeError, _ext.NOT_UINT8, ""),
    # The extension's own checks, for calls that bypass the package's.
    ("the extension: int16 of the other byte order",
     lambda: _ext.decode_planes([p.astype(">i2") for p in P420], Q1, (20, 30), "4:2:0"),
     TypeError, _ext.COEFFICIENTS_INT16, "Plane Y"),
    ("the extension: a list for a plane",
     lambda: _ext.recompress_planes([[1], P420[1], P420[2]], Q1, Q1, (20, 30), "4:2:0"),
     TypeError, _ext.SUBSAMPLED_PLANES, "Plane Y is a list"),
    ("the extension: another name", lambda: _ext.encode_planes(IMG, Q1, "4:1:1"),
     ValueError, _ext.SUBSAMPLING, "'4:1:1'"),
    ("the extension: a grey image as planes", lambda: _ext.encode_planes(GREY, Q1, "4:4:4"),
     ValueError, _ext.SUBSAMPLING_CHANNELS, "(20, 30)"),
]


@pytest.mark.parametrize("k", range(len(MISTAKES)), ids=[m[0] for m in MISTAKES])
def test_mistakes_are_refused_with_their_sentence(k):
    what, call, error, sentence, detail = MISTAKES[k]
    with pytest.raises(error) as raised:
        call()
    text = str(raised.value)
    assert text.startswith(sentence), f"{what}: {text!r}, not {sentence!r}"
    assert detail in text[len(sentence):], f"{what}: {text!r} does not say {detail!r}"
