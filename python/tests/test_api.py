"""The calls' contract: worked examples that fix the orientation, every refusal with its
message (a refused call writes nothing), inputs never written, and the docstrings'
examples."""

import ast
import collections
import doctest
import pathlib
import warnings

import numpy as np
import pytest

import blockdct
from _support import library_blocks, same_bits
from blockdct import _codec, _colour, _ext, _helpers, _mistakes, _planes, _transforms


def block(entries, fill=0.0):
    """An 8x8 float64 block, fill everywhere but at the given {(row, col): value}."""
    b = np.full((8, 8), float(fill))
    for (r, c), v in entries.items():
        b[r, c] = v
    return b


RAMP = np.arange(64.0).reshape(8, 8).T  # row r, column c holds r + 8c


def test_forward_worked_examples():
    y = blockdct.dct(RAMP)
    assert y[0, 0] == 2016
    assert list(y[1:, 0]) == [-146, 0, -16, 0, -4, 0, -2]  # down the first column
    assert list(y[0, 1:]) == [-1166, 0, -122, 0, -36, 0, -9]  # along the first row
    assert np.count_nonzero(y) == 9
    y = blockdct.dct(block({(0, 0): 100}))
    assert list(y[0]) == [100, 139, 131, 118, 100, 79, 54, 28]
    assert (y[3, 6], y[6, 3], y[1, 7]) == (64, 63, 38)
    assert np.array_equal(blockdct.dct(np.full((8, 8), 128)), block({(0, 0): 8192}))


def worked(folder, kind, *fields):
    """The library's one table of worked examples, as tests/worked_examples_fixture writes
    it: the descriptions and, for each field, one (8, 8) block per example."""
    names = (folder / f"worked_{kind}.txt").read_text().splitlines()
    blocks = [library_blocks(np.fromfile(folder / f"worked_{kind}_{f}.f64", dtype="<f8")) for f in fields]
    assert names and all(len(b) == len(names) for b in blocks)
    return names, blocks


def test_every_worked_example(reference_dir):
    names, (a, expected) = worked(reference_dir, "forward", "in", "expected")
    for k, name in enumerate(names):
        assert same_bits(blockdct.dct(a[k]), expected[k]), f"dct: {name}"
    names, (c, q, expected) = worked(reference_dir, "inverse", "coef", "table", "expected")
    for k, name in enumerate(names):
        assert same_bits(blockdct.idct(c[k], q[k]), expected[k]), f"idct: {name}"
    # All at once, each example a channel (axis -3) with its own table q[k].
    stack = np.stack([c, c])
    for layout, blocks, tables, want in [("C order", stack, q, np.stack([expected, expected])),
                                         ("Fortran order", np.asfortranarray(stack), q, np.stack([expected, expected])),
                                         ("reversed", c[::-1], q[::-1], expected[::-1])]:
        got = blockdct.idct(blocks, tables)
        for index in np.ndindex(got.shape[:-2]):
            k = index[-1] if layout != "reversed" else len(names) - 1 - index[-1]
            assert same_bits(got[index], want[index]), f"idct, a table per channel, {layout}, {index}: {names[k]}"


C8 = np.ones((8, 8))
# The sentences as users read them, written out here rather than taken from the package.
NOT_REAL = "Input argument must be a real, full numeric array."
TABLE_SHAPE = "Quantisation table must be of shape (8, 8); 64 values in a row become one with np.reshape(q, (8, 8))."
TABLES_SHAPE = (
    "Quantisation table must be of shape (8, 8), or (C, 8, 8) for one per channel; "
    "64 values in a row become one with np.reshape(q, (8, 8))."
)
TABLE_COUNT = "Quantisation tables of shape (C, 8, 8) must be one for each of the image's C channels."
BAD_OUTPUT = "Output array must be a writable C-contiguous float64 array of the input's shape."
UNALIGNED = "Output array must be aligned: each float64 at an address that is a multiple of 8, as np.empty makes it."
REFUSALS = [
    # call, exception, the start of its message
    (lambda out: blockdct.dct(np.ones((8, 8), complex), out=out), TypeError, NOT_REAL),
    (lambda out: blockdct.dct(np.full((8, 8), "1"), out=out), TypeError, NOT_REAL),
    (lambda out: blockdct.dct(np.empty((8, 8), object), out=out), TypeError, NOT_REAL),
    (lambda out: blockdct.dct(np.zeros((8, 8), "M8[s]"), out=out), TypeError, NOT_REAL),
    (lambda out: blockdct.dct(np.zeros((8, 8), "i4,i4"), out=out), TypeError, NOT_REAL),
    (lambda out: blockdct.dct([[1, 2], [3]], out=out), TypeError, NOT_REAL),
    (lambda out: blockdct.dct(None, out=out), TypeError, NOT_REAL),
    (lambda out: blockdct.dct(np.ones((8, 7)), out=out), ValueError, "Input argument must be an 8 by 8 array."),
    (lambda out: blockdct.dct(np.ones((7, 8)), out=out), ValueError, "Input argument must be an 8 by 8 array."),
    (lambda out: blockdct.dct(np.ones(64), out=out), ValueError, "Input argument must be an 8 by 8 array."),
    (lambda out: blockdct.dct(np.ones((64, 1)), out=out), ValueError, "Input argument must be an 8 by 8 array."),
    (lambda out: blockdct.dct(np.ones((8, 8, 3)), out=out), ValueError, "Input argument must be an 8 by 8 array."),
    (lambda out: blockdct.dct(5.0, out=out), ValueError, "Input argument must be an 8 by 8 array."),
    (lambda out: blockdct.dct(np.ones(64), out=out), ValueError,
     "Input argument must be an 8 by 8 array. Its shape is (64,), which does not end in (8, 8)."),
    (lambda out: blockdct.idct(C8, np.ones(64), out=out), ValueError, TABLES_SHAPE + " Its shape is (64,)."),
    (lambda out: blockdct.idct(np.ones((8, 8), complex), C8, out=out), TypeError, NOT_REAL),
    (lambda out: blockdct.idct(np.ones((8, 9)), C8, out=out), ValueError, "Input argument must be 8 by 8 array."),
    (lambda out: blockdct.idct(np.ones((2, 8, 8)), np.ones((8, 8), complex), out=out), TypeError,
     "Quantisation table must be a real, full numeric array."),
    (lambda out: blockdct.idct(C8, "table", out=out), TypeError, "Quantisation table must be a real, full numeric array."),
    (lambda out: blockdct.idct(C8, np.ones(64), out=out), ValueError, TABLES_SHAPE),
    (lambda out: blockdct.idct(C8, np.ones((8, 8, 1)), out=out), ValueError, TABLES_SHAPE),
    (lambda out: blockdct.idct(C8, np.ones((9, 8)), out=out), ValueError, TABLES_SHAPE),
    (lambda out: blockdct.idct(C8, 1, out=out), ValueError, TABLES_SHAPE),
    (lambda out: blockdct.idct(np.ones((1, 4, 8, 8)), np.ones((2, 2, 8, 8)), out=out), ValueError, TABLES_SHAPE),
    # A table per channel: the channels are the axis before the blocks', and C of them.
    (lambda out: blockdct.idct(np.ones((5, 3, 8, 8)), np.ones((2, 8, 8)), out=out), ValueError,
     TABLE_COUNT + " The coefficients' shape is (5, 3, 8, 8), (..., C, 8, 8) with C the channels, "
                   "and the tables' shape is (2, 8, 8)."),
    (lambda out: blockdct.idct(np.ones((3, 2, 8, 8)), np.ones((3, 8, 8)), out=out), ValueError, TABLE_COUNT),
    (lambda out: blockdct.idct(C8, np.ones((3, 8, 8)), out=out), ValueError, TABLE_COUNT),
    (lambda out: blockdct.idct(np.ones((0, 8, 8)), np.ones((3, 8, 8)), out=out), ValueError, TABLE_COUNT),
]
BAD_OUTPUTS = {
    "float32": np.zeros((2, 8, 8), np.float32),
    "another shape": np.zeros((16, 8)),
    "one block fewer": np.zeros((1, 8, 8)),
    "not contiguous": np.zeros((2, 8, 16))[:, :, ::2],
    "Fortran order": np.asfortranarray(np.zeros((2, 8, 8))),
    "read-only": np.zeros((2, 8, 8)),
    "big-endian": np.zeros((2, 8, 8), ">f8"),
    "a list": [[[0.0] * 8] * 8] * 2,
}
BAD_OUTPUTS["read-only"].flags.writeable = False
for what, out in BAD_OUTPUTS.items():
    REFUSALS.append((lambda _, out=out: blockdct.dct(np.ones((2, 8, 8)), out=out), ValueError,
                     BAD_OUTPUT + " The input's shape is (2, 8, 8)."))
    REFUSALS.append((lambda _, out=out: blockdct.idct(np.ones((2, 8, 8)), C8, out=out), ValueError, BAD_OUTPUT))


def unaligned_output(shape):
    """A writable C-contiguous float64 array of `shape` at an address one byte past a multiple of 8."""
    raw = np.zeros(8 * int(np.prod(shape)) + 16, np.uint8)
    start = 1 + (-raw.ctypes.data) % 8
    out = raw[start:start + 8 * int(np.prod(shape))].view(np.float64).reshape(shape)
    assert out.flags.c_contiguous and out.flags.writeable and not out.flags.aligned
    return out


BAD_OUTPUTS["unaligned"] = unaligned_output((2, 8, 8))
for shape, data in [((2, 8, 8), np.ones), ((40, 8, 8), np.zeros)]:
    # The input as a stack of float64 (read where it lies) and as a view of other strides.
    for a in (data(shape), data(shape)[:, ::-1]):
        REFUSALS.append((lambda _, a=a: blockdct.dct(a, out=unaligned_output(a.shape)), ValueError, UNALIGNED))
        REFUSALS.append((lambda _, a=a: blockdct.idct(a, C8, out=unaligned_output(a.shape)), ValueError, UNALIGNED))


@pytest.mark.parametrize("k", range(len(REFUSALS)))
def test_refusals(k):
    call, error, message = REFUSALS[k]
    for out in (None, np.full((2, 8, 8), 7.0)):
        with pytest.raises(error) as raised:
            call(out)
        assert str(raised.value).startswith(message), f"case {k}: {raised.value!r}, not {message!r}"
        assert out is None or (out == 7).all(), f"case {k}: the refused call wrote into out"
    # A bad output array stays as it was too.
    for out in BAD_OUTPUTS.values():
        assert not isinstance(out, np.ndarray) or (out == 0).all()


def test_inputs_are_never_written():
    rng = np.random.default_rng(5)
    a = rng.integers(-300, 300, (3, 2, 8, 8)).astype(np.int16)
    q = rng.integers(1, 50, (8, 8)).astype(np.float32)
    kept_a, kept_q = a.copy(), q.copy()
    for call in (lambda: blockdct.dct(a), lambda: blockdct.idct(a, q), lambda: blockdct.quantise(a, q),
                 lambda: blockdct.dct(a, out=np.empty(a.shape)), lambda: blockdct.idct(a, q, out=np.empty(a.shape))):
        call()
        assert np.array_equal(a, kept_a) and np.array_equal(q, kept_q)


def test_array_likes_and_one_table_for_every_block():
    assert np.array_equal(blockdct.dct(RAMP.tolist()), blockdct.dct(RAMP))
    c = np.random.default_rng(2).integers(-50, 50, (5, 8, 8))
    q = blockdct.table(60)
    many = blockdct.idct(c, q)
    for k in range(5):
        assert np.array_equal(many[k], blockdct.idct(c[k], q.tolist())), f"block {k}"


def _per_channel_cases():
    rng = np.random.default_rng(29)
    c = rng.integers(-60, 60, (2, 5, 3, 8, 8))
    three = np.stack([blockdct.table(k) for k in (20, 50, 90)])
    return {
        # what: coefficients (..., C, 8, 8), tables (C, 8, 8)
        "float64 in C order, read where it lies": (c.astype(np.float64), three),
        # 30 blocks: chunks of 32 blocks start at other channels than the first.
        "int16, gathered in chunks": (c.astype(np.int16), three),
        "float64, Fortran order": (np.asfortranarray(c.astype(np.float64)), three),
        "channels reversed": (c[:, :, ::-1], three),
        "one block of each channel": (c[0, 0], three),
        "uint16 tables in Fortran order": (c, np.asfortranarray(three.astype(np.uint16))),
        "seven channels, 105 blocks": (rng.integers(-60, 60, (15, 7, 8, 8)), np.stack([blockdct.table(10 * k + 5) for k in range(7)])),
        "one table of shape (1, 8, 8)": (c, three[:1]),
    }


PER_CHANNEL = _per_channel_cases()


@pytest.mark.parametrize("what", PER_CHANNEL, ids=list(PER_CHANNEL))
def test_idct_with_a_table_per_channel_equals_each_channel_alone(what):
    c, q = PER_CHANNEL[what]
    got = blockdct.idct(c, q)
    for k in range(c.shape[-3]):
        alone = blockdct.idct(c[..., k, :, :], q[k % len(q)])
        assert np.array_equal(got[..., k, :, :], alone), f"{what}: channel {k}"
    into = np.empty(c.shape)
    assert blockdct.idct(c, q, out=into) is into and np.array_equal(into, got), f"{what}: into out"
    in_place = np.ascontiguousarray(c, dtype=np.float64)
    assert np.array_equal(blockdct.idct(in_place, q, out=in_place), got), f"{what}: in place"


class _Shape:
    """A sequence for decode's shape whose protocol fails as `fault` says."""

    def __init__(self, fault):
        self.fault = fault

    def __len__(self):
        if self.fault == "len raises":
            raise RuntimeError("no length")
        return 2

    def __getitem__(self, i):
        if self.fault == "IndexError":
            raise IndexError
        if self.fault == "KeyError":
            raise KeyError(i)
        if self.fault == "KeyboardInterrupt":
            raise KeyboardInterrupt
        return 16

    def __repr__(self):
        return f"_Shape({self.fault!r})"


class _NoLength:
    def __getitem__(self, i):
        return 16

    def __repr__(self):
        return "_NoLength()"


def _out(shape):
    return np.zeros(shape)


DCT_SHAPE = "Input argument must be an 8 by 8 array."
BAD_SHAPE = "Image shape must be (H, W) or (H, W, C), in whole numbers."
BAD_STACK = (
    "Coefficients must be of shape (ceil(H/8), ceil(W/8), 8, 8), or (ceil(H/8), ceil(W/8), C, 8, 8), "
    "for an image of shape (H, W) or (H, W, C)."
)
# The extension's own checks of shapes and tables, called directly as the package calls it,
# each with its whole message: the sentence and what the extension found.
EXTENSION_REFUSALS = [
    (lambda: _ext.fdct(np.ones((8, 9)), _out((8, 9))), ValueError,
     DCT_SHAPE + " Its shape is (8, 9), which does not end in (8, 8)."),
    (lambda: _ext.fdct(np.ones((9, 8)), _out((9, 8))), ValueError,
     DCT_SHAPE + " Its shape is (9, 8), which does not end in (8, 8)."),
    (lambda: _ext.fdct(np.ones(8), _out(8)), ValueError, DCT_SHAPE + " Its shape is (8,), which does not end in (8, 8)."),
    (lambda: _ext.fdct(np.array(8.0), _out(())), ValueError, DCT_SHAPE + " Its shape is (), which does not end in (8, 8)."),
    (lambda: _ext.idct(C8, np.ones((8, 7)), _out((8, 8))), ValueError, TABLES_SHAPE + " Its shape is (8, 7)."),
    (lambda: _ext.idct(C8, np.ones((7, 8)), _out((8, 8))), ValueError, TABLES_SHAPE + " Its shape is (7, 8)."),
    (lambda: _ext.idct(np.ones((4, 8, 8)), np.ones((2, 2, 8, 8)), _out((4, 8, 8))), ValueError,
     TABLES_SHAPE + " Its shape is (2, 2, 8, 8)."),
    (lambda: _ext.idct(C8, np.ones(8), _out((8, 8))), ValueError, TABLES_SHAPE + " Its shape is (8,)."),
    (lambda: _ext.encode(np.zeros((9, 9), np.uint8), np.ones((8, 9))), ValueError, TABLES_SHAPE + " Its shape is (8, 9)."),
    # A stack with an axis more or fewer than the image's grid.
    (lambda: _ext.decode(np.zeros((2, 2, 8, 8, 1)), C8, (16, 16)), ValueError,
     BAD_STACK + " For an image of shape (16, 16) that is (2, 2, 8, 8), not (2, 2, 8, 8, 1)."),
    (lambda: _ext.decode(np.zeros((2, 2, 8)), C8, (16, 16)), ValueError,
     BAD_STACK + " For an image of shape (16, 16) that is (2, 2, 8, 8), not (2, 2, 8)."),
    # A shape whose length or items cannot be read is no shape.
    (lambda: _ext.decode(np.zeros((2, 2, 8, 8)), C8, _Shape("IndexError")), ValueError,
     BAD_SHAPE + " It is _Shape('IndexError')."),
    (lambda: _ext.decode(np.zeros((2, 2, 8, 8)), C8, _Shape("KeyError")), ValueError, BAD_SHAPE + " It is _Shape('KeyError')."),
    (lambda: _ext.decode(np.zeros((2, 2, 8, 8)), C8, _Shape("len raises")), ValueError,
     BAD_SHAPE + " It is _Shape('len raises')."),
    (lambda: _ext.decode(np.zeros((2, 2, 8, 8)), C8, _NoLength()), ValueError, BAD_SHAPE + " It is _NoLength()."),
]


@pytest.mark.parametrize("k", range(len(EXTENSION_REFUSALS)))
def test_extension_refusals(k):
    call, error, message = EXTENSION_REFUSALS[k]
    with pytest.raises(error) as raised:
        call()
    assert str(raised.value) == message, f"case {k}: {raised.value!r}, not {message!r}"


def test_a_shape_that_cannot_be_read_is_refused_and_an_interrupt_goes_on():
    with pytest.raises(ValueError) as raised:
        blockdct.decode(np.zeros((2, 2, 8, 8)), C8, _Shape("IndexError"))
    assert str(raised.value).startswith(BAD_SHAPE), repr(raised.value)
    with pytest.raises(KeyboardInterrupt):
        blockdct.decode(np.zeros((2, 2, 8, 8)), C8, _Shape("KeyboardInterrupt"))


def _strided_int16(values, block_bytes):
    """values (rows, cols, 8, 8) as int16 at an aligned address, rows of blocks block_bytes
    apart: an odd number leaves every other block's values at odd addresses."""
    rows, cols = values.shape[:2]
    raw = np.zeros(rows * cols * block_bytes + 256, np.uint8)
    start = (-raw.ctypes.data) % 16
    view = np.ndarray(values.shape, np.int16, raw.data, start, (cols * block_bytes, block_bytes, 16, 2))
    view[...] = values
    return view


def test_decode_reads_coefficients_at_any_element_step():
    """int16 read where they lie only when every step is a multiple of two bytes."""
    img = np.random.default_rng(8).integers(0, 256, (20, 27), dtype=np.uint8)
    q = blockdct.table(50)
    c = blockdct.encode(img, q)
    expected = blockdct.decode(c, q, img.shape)
    for block_bytes in (128, 130, 129, 131):
        stored = _strided_int16(c, block_bytes)
        assert np.array_equal(stored, c), block_bytes
        assert np.array_equal(blockdct.decode(stored, q, img.shape), expected), f"blocks {block_bytes} bytes apart"


# Row-major images (C order, and one channel) whose last tiles are cut by the image's
# edges, both or one of them: the last row and column are repeated into the padding, and
# the decoded tiles are cropped there.
EDGE_SHAPES = [(9, 10), (15, 17), (1, 9), (9, 1), (8, 19), (19, 8), (17, 21, 1)]


@pytest.mark.parametrize("shape", EDGE_SHAPES, ids=str)
def test_the_codecs_edge_tiles_in_row_major_images(shape):
    img = np.random.default_rng(sum(shape)).integers(0, 256, shape, dtype=np.uint8)
    q = np.ones((8, 8))
    c = blockdct.encode(img, q)
    assert np.array_equal(c, blockdct.quantise(blockdct.dct(blockdct.blocks(img) - 128), q)), f"{shape}: encode"
    expected = blockdct.image(blockdct.idct(c, q), shape).astype(np.uint8)
    assert np.array_equal(blockdct.decode(c, q, shape), expected), f"{shape}: decode"


HELPER_REFUSALS = [
    (lambda: blockdct.blocks(np.zeros((0, 8))), ValueError, "blocks: img must be a non-empty"),
    (lambda: blockdct.blocks(np.ones((8, 8, 2, 2))), ValueError, "blocks: img must be a non-empty"),
    (lambda: blockdct.blocks(np.ones(8)), ValueError, "blocks: img must be a non-empty"),
    (lambda: blockdct.blocks(np.ones((8, 8), complex)), TypeError, "blocks: img must hold real numbers"),
    (lambda: blockdct.blocks("abc"), TypeError, "blocks: img must hold real numbers"),
    (lambda: blockdct.blocks(np.array([[0, 65535]], np.uint16)), ValueError, "img is uint16 with values from 0 to 65535, not 8-bit"),
    (lambda: blockdct.blocks(np.array([[-128, 127]], np.int8)), ValueError, "img is int8 with values from -128 to 127, not 8-bit"),
    (lambda: blockdct.image(np.zeros((2, 2, 8, 8)), (16, 24)), ValueError, "image: s must be of shape (2, 3, 8, 8)"),
    (lambda: blockdct.image(np.zeros((2, 2, 8, 8)), (16, 16, 3)), ValueError, "image: s must be of shape (2, 2, 3, 8, 8)"),
    (lambda: blockdct.image(np.zeros((2, 2, 8, 8)), (16, 0)), ValueError, "image: shape must be"),
    (lambda: blockdct.image(np.zeros((2, 2, 8, 8)), 16), ValueError, "image: shape must be"),
    (lambda: blockdct.image(np.zeros((2, 2, 8, 8)), (16.0, 16.0)), ValueError, "image: shape must be"),
    (lambda: blockdct.image(np.zeros((2, 2, 8, 8), complex), (16, 16)), TypeError, "image: s must hold real numbers"),
    (lambda: blockdct.table(0), ValueError, "table: quality must be a whole number from 1 to 100"),
    (lambda: blockdct.table(101), ValueError, "table: quality must be a whole number from 1 to 100"),
    (lambda: blockdct.table(50.5), ValueError, "table: quality must be a whole number from 1 to 100"),
    (lambda: blockdct.table([50, 60]), TypeError, "table: quality must be a whole number from 1 to 100"),
    (lambda: blockdct.table("50"), TypeError, "table: quality must be a whole number from 1 to 100"),
    (lambda: blockdct.table(True), TypeError, "table: quality must be a whole number from 1 to 100"),
    (lambda: blockdct.table(50, "luminance"), ValueError, "table: kind must be 'luma' or 'chroma'"),
    (lambda: blockdct.quantise(np.zeros((8, 8)), np.zeros((8, 8))), ValueError, "quantise: every entry of q must be a whole number from 1 to 65535, and q[0, 0] is 0.0"),
    (lambda: blockdct.quantise(np.zeros((8, 8)), block({(0, 0): np.nan}, 1)), ValueError, "quantise: every entry of q must be a whole number from 1 to 65535, and q[0, 0] is nan"),
    (lambda: blockdct.quantise(np.zeros((8, 8)), block({(2, 5): 1.5}, 1)), ValueError, "quantise: every entry of q must be a whole number from 1 to 65535, and q[2, 5] is 1.5"),
    (lambda: blockdct.quantise(np.zeros((8, 8)), block({(0, 1): 65536}, 1)), ValueError, "quantise: every entry of q must be a whole number from 1 to 65535, and q[0, 1] is 65536.0"),
    (lambda: blockdct.quantise(block({(0, 0): 8 * 32768}, 0), np.ones((8, 8))), ValueError, "quantise: a quantised coefficient is 32768.0, outside -32768..32767"),
    (lambda: blockdct.quantise(np.zeros((8, 8)), np.ones(64)), ValueError, "Quantisation table must be of shape (8, 8), or (C, 8, 8) for one per channel; 64 values in a row become one with np.reshape(q, (8, 8)). Its shape is (64,)."),
    (lambda: blockdct.quantise(np.zeros((8, 7)), np.ones((8, 8))), ValueError, "quantise: y must be of shape (..., 8, 8)"),
    (lambda: blockdct.quantise(np.zeros((8, 8), complex), np.ones((8, 8))), TypeError, "quantise: y and q must hold real numbers"),
]


@pytest.mark.parametrize("k", range(len(HELPER_REFUSALS)))
def test_helper_refusals(k):
    call, error, message = HELPER_REFUSALS[k]
    with pytest.raises(error) as raised:
        call()
    assert str(raised.value).startswith(message), f"case {k}: {raised.value!r}"


@pytest.mark.parametrize("img, warns", [
    (np.array([[0, 255]], np.uint8), False),
    (np.array([[0, 200]], np.uint16), False),
    (np.array([[True, False]]), True),   # a mask: near-black as samples
    (np.array([[0.0, 255.0]]), False),
    (np.array([[0.0, 1.0]]), True),      # 0s and 1s alone, as a mask
    (np.array([[0.25, 1.0]]), True),
    (np.array([[-0.5, 300.0]], np.float32), True),
    (np.array([[0.5, 2.0]]), True),
])
def test_blocks_warns_of_images_that_are_not_8_bit_samples(img, warns):
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        s = blockdct.blocks(img)
    assert len(caught) == int(warns), f"{img.dtype} {img.tolist()}: {[str(w.message) for w in caught]}"
    assert np.array_equal(s[0, 0, 0, :2], img[0].astype(np.float64)), "the values are kept as they are"


@pytest.mark.parametrize("shape", [(1, 1), (8, 8), (9, 17), (13, 30, 3), (5, 7, 1), (16, 8, 2)])
@pytest.mark.filterwarnings("ignore:img is float64 with fractions:blockdct.ImageWarning")
def test_image_undoes_blocks(shape):
    img = np.random.default_rng(sum(shape)).random(shape) * 255
    s = blockdct.blocks(img)
    assert s.shape == (-(-shape[0] // 8), -(-shape[1] // 8)) + shape[2:] + (8, 8)
    assert np.array_equal(blockdct.image(s, shape), img), f"shape {shape}"
    # Padding repeats the last row and column.
    padded = blockdct.image(s, (8 * s.shape[0], 8 * s.shape[1]) + shape[2:])
    assert np.array_equal(padded[shape[0]:], np.broadcast_to(padded[shape[0] - 1], padded[shape[0]:].shape))
    assert np.array_equal(padded[:, shape[1]:], np.broadcast_to(padded[:, shape[1] - 1:shape[1]], padded[:, shape[1]:].shape))


def test_zigzag_runs_from_dc_along_the_anti_diagonals():
    z = blockdct.zigzag()
    assert list(z[:10]) == [0, 1, 8, 16, 9, 2, 3, 10, 17, 24] and list(z[-3:]) == [55, 62, 63]
    assert sorted(z) == list(range(64))
    r, c = np.divmod(z, 8)
    assert (np.diff(r + c) >= 0).all()


@pytest.mark.parametrize("module", [blockdct, _transforms, _helpers, _codec, _colour, _planes, _mistakes],
                         ids=lambda m: m.__name__)
def test_docstring_examples(module):
    result = doctest.testmod(module, optionflags=doctest.NORMALIZE_WHITESPACE)
    assert result.attempted > 0 and result.failed == 0


def test_the_extensions_stub_declares_each_of_its_names_once():
    """_ext.pyi, which type checkers read for the extension, against the module itself."""
    stub = ast.parse((pathlib.Path(_ext.__file__).parent / "_ext.pyi").read_text())
    declared = [node.target.id for node in stub.body if isinstance(node, ast.AnnAssign)]
    declared += [node.name for node in stub.body if isinstance(node, ast.FunctionDef)]
    repeated = sorted(name for name, n in collections.Counter(declared).items() if n > 1)
    assert not repeated, f"declared more than once: {repeated}"
    assert sorted(declared) == sorted(name for name in dir(_ext) if not name.startswith("_"))
