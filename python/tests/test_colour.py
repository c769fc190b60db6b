"""Colour conversion against its formulas evaluated here, a pixel at a time; coefficient
planes; quantisation with a table per channel; and the examples of docs/colour.md."""

import fractions
import re

import numpy as np
import pytest

import blockdct

FORWARD = [
    # Y, Cb, Cr of R, G, B, as JFIF writes them
    lambda r, g, b: 0.299 * r + 0.587 * g + 0.114 * b,
    lambda r, g, b: 128 - 0.168736 * r - 0.331264 * g + 0.5 * b,
    lambda r, g, b: 128 + 0.5 * r - 0.418688 * g - 0.081312 * b,
]
INVERSE = [
    lambda y, cb, cr: y + 1.402 * (cr - 128),
    lambda y, cb, cr: y - 0.344136 * (cb - 128) - 0.714136 * (cr - 128),
    lambda y, cb, cr: y + 1.772 * (cb - 128),
]


def sample(x):
    """A Python float rounded exactly, halves away from zero, and limited to 0..255."""
    f = fractions.Fraction(x)
    whole = int(f)  # toward zero
    if abs(f - whole) >= fractions.Fraction(1, 2):
        whole += 1 if f > 0 else -1
    return min(255, max(0, whole))


def colours():
    rng = np.random.default_rng(23)
    edges = [0, 1, 127, 128, 129, 254, 255]
    grid = [(r, g, b) for r in edges for g in edges for b in edges]
    return np.array(grid + [tuple(c) for c in rng.integers(0, 256, (3000, 3))], dtype=np.uint8).reshape(1, -1, 3)


@pytest.mark.parametrize("convert, formulas", [(blockdct.rgb_to_ycbcr, FORWARD), (blockdct.ycbcr_to_rgb, INVERSE)],
                         ids=["rgb_to_ycbcr", "ycbcr_to_rgb"])
def test_conversion_is_the_formula_in_double_precision(convert, formulas):
    img = colours()
    got = convert(img)
    assert got.dtype == np.uint8 and got.shape == img.shape
    for k, pixel in enumerate(img[0].tolist()):
        want = [sample(f(*[float(v) for v in pixel])) for f in formulas]
        assert got[0, k].tolist() == want, f"{convert.__name__}{tuple(pixel)}"


def test_conversion_is_within_a_rounding_of_the_exact_formula():
    # With exact decimals the result differs from the double evaluation only where the
    # exact value is a half, or within rounding error of one.
    img = colours()[0].astype(int)
    got = blockdct.rgb_to_ycbcr(colours())[0].astype(int)
    weights = [(299, 587, 114, 0), (-168736, -331264, 500000, 128000000), (500000, -418688, -81312, 128000000)]
    for k, (a, b, c, d) in enumerate(weights):
        scale = 1000 if k == 0 else 1000000
        exact = [fractions.Fraction(a * r + b * g + c * bb + (d if k else 0), scale) for r, g, bb in img]
        for e, value in zip(exact, got[:, k]):
            if abs(e - int(e)) != fractions.Fraction(1, 2):
                assert value == min(255, max(0, round(e))), f"channel {k}: {float(e)}"


def test_grey_is_kept_and_the_round_trip_is_close():
    grey = np.repeat(np.arange(256, dtype=np.uint8), 3).reshape(16, 16, 3)
    ycc = blockdct.rgb_to_ycbcr(grey)
    assert np.array_equal(ycc[..., 0], grey[..., 0]) and (ycc[..., 1:] == 128).all()
    assert np.array_equal(blockdct.ycbcr_to_rgb(ycc), grey)
    every = colours()
    back = blockdct.ycbcr_to_rgb(blockdct.rgb_to_ycbcr(every))
    assert np.abs(back.astype(int) - every).max() <= 2


@pytest.mark.parametrize("x, expected", [
    ([0.5, 1.5, 2.5, -0.5, -1.5], [1, 2, 3, 0, 0]),
    ([0.49999999999999994, 254.49999999999997, 254.5], [0, 254, 255]),
    ([-np.inf, np.inf, np.nan, 1e300, -1e300], [0, 255, 0, 255, 0]),
    (np.array([127.5, 3.25], np.float32), [128, 3]),
    (np.array([0, 200, 255], np.uint8), [0, 200, 255]),
    (np.array([-5, 300], np.int16), [0, 255]),
    ([True, False], [1, 0]),
], ids=["halves", "near halves", "non-finite", "float32", "uint8", "int16", "bool"])
def test_to_uint8_is_octaves_uint8(x, expected):
    got = blockdct.to_uint8(x)
    assert got.dtype == np.uint8 and got.tolist() == expected


@pytest.mark.parametrize("shape, dtype", [((16, 24), np.int16), ((8, 8), np.float64), ((24, 8, 3), np.int32),
                                          ((8, 16), np.float32), ((16, 16), np.bool_)])
def test_planes_to_blocks_and_back(shape, dtype):
    plane = (np.arange(np.prod(shape)) % 97).astype(dtype).reshape(shape)
    b = blockdct.from_plane(plane)
    rows, cols = shape[0] // 8, shape[1] // 8
    assert b.shape == (rows, cols) + shape[2:] + (8, 8) and b.dtype == dtype
    assert np.shares_memory(b, plane), "a view of the plane"
    for i in range(rows):
        for j in range(cols):
            tile = plane[8 * i:8 * i + 8, 8 * j:8 * j + 8]
            assert np.array_equal(b[i, j], np.moveaxis(tile, 2, 0) if tile.ndim == 3 else tile), (i, j)
    back = blockdct.to_plane(b)
    assert np.array_equal(back, plane) and np.shares_memory(back, plane)
    # Blocks of another origin give the same plane.
    assert np.array_equal(blockdct.to_plane(np.ascontiguousarray(b)), plane)


def test_a_plane_decodes_to_pixels_in_one_line():
    rng = np.random.default_rng(4)
    img = rng.integers(0, 256, (21, 30), dtype=np.uint8)
    q = blockdct.table(60)
    plane = blockdct.to_plane(blockdct.encode(img, q))  # as a reading tool would give it: 24 x 32
    assert plane.shape == (24, 32)
    pixels = blockdct.decode(blockdct.from_plane(plane), q, plane.shape)[:21, :30]
    assert np.array_equal(pixels, blockdct.decode(blockdct.encode(img, q), q, img.shape))
    # A plane of a strided view is read the same way.
    wide = np.zeros((24, 64), np.int16)
    wide[:, ::2] = plane
    assert np.array_equal(blockdct.from_plane(wide[:, ::2]), blockdct.from_plane(plane))


@pytest.mark.parametrize("call, error, message", [
    (lambda: blockdct.from_plane(np.zeros((8, 12))), ValueError, "from_plane: plane must be of shape (8 rows, 8 cols)"),
    (lambda: blockdct.from_plane(np.zeros(64)), ValueError, "from_plane: plane must be of shape"),
    (lambda: blockdct.from_plane(np.zeros((8, 8), complex)), TypeError, "from_plane: plane must hold real numbers"),
    (lambda: blockdct.from_plane([[1, 2], [3]]), TypeError, "from_plane: plane must hold real numbers"),
    (lambda: blockdct.to_plane(np.zeros((2, 8, 8))), ValueError, "to_plane: blocks must be of shape (rows, cols, 8, 8)"),
    (lambda: blockdct.to_plane(np.zeros((2, 2, 8, 7))), ValueError, "to_plane: blocks must be of shape"),
    (lambda: blockdct.to_plane("abc"), TypeError, "to_plane: blocks must hold real numbers"),
    (lambda: blockdct.rgb_to_ycbcr(np.zeros((4, 4, 3))), TypeError, "Image must be of dtype uint8: convert it with blockdct.to_uint8(255 * img)"),
    (lambda: blockdct.ycbcr_to_rgb(np.zeros((4, 4, 3), np.uint16)), TypeError, "Image must be of dtype uint8: convert it with"),
    (lambda: blockdct.rgb_to_ycbcr(np.zeros((4, 4), np.uint8)), ValueError, "rgb_to_ycbcr: img must be of shape (H, W, 3), not (4, 4)"),
    (lambda: blockdct.rgb_to_ycbcr(np.zeros((3, 20, 30), np.uint8)), ValueError, "rgb_to_ycbcr: img must be of shape (H, W, 3), not (3, 20, 30); img of shape (3, 20, 30) looks channels-first"),
    (lambda: blockdct.ycbcr_to_rgb([[[1, 2, 3]], [[1]]]), TypeError, "ycbcr_to_rgb: Image must be an array of real numbers"),
    (lambda: blockdct.quantise(np.zeros((2, 8, 8)), np.ones((3, 8, 8))), ValueError, "Quantisation tables of shape (C, 8, 8) must be one for each of the image's C channels. The coefficients' shape is (2, 8, 8), (..., C, 8, 8) with C the channels, and the tables' shape is (3, 8, 8)."),
    (lambda: blockdct.quantise(np.zeros((8, 8)), np.ones((3, 8, 8))), ValueError, "Quantisation tables of shape (C, 8, 8) must be one for each"),
    (lambda: blockdct.quantise(np.zeros((3, 8, 8)), np.stack([np.ones((8, 8))] * 2 + [np.zeros((8, 8))])), ValueError, "quantise: every entry of q must be a whole number from 1 to 65535, and q[2, 0, 0] is 0.0"),
    (lambda: blockdct.quantise(np.zeros((3, 8, 8)), np.ones((2, 3, 8, 8))), ValueError, "Quantisation table must be of shape (8, 8), or (C, 8, 8) for one per channel; 64 values in a row become one with np.reshape(q, (8, 8)). Its shape is (2, 3, 8, 8)."),
])
def test_refusals(call, error, message):
    with pytest.raises(error) as raised:
        call()
    assert str(raised.value).startswith(message), repr(raised.value)


def test_quantise_with_a_table_per_channel_is_each_channel_with_its_own():
    rng = np.random.default_rng(8)
    y = blockdct.dct(rng.integers(-128, 128, (3, 2, 3, 8, 8)))
    q3 = np.stack([blockdct.table(80), blockdct.table(80, "chroma"), rng.integers(1, 300, (8, 8))])
    c = blockdct.quantise(y, q3)
    for k in range(3):
        assert np.array_equal(c[:, :, k], blockdct.quantise(y[:, :, k], q3[k])), f"channel {k}"
    assert np.array_equal(blockdct.quantise(y, np.stack([q3[0]] * 3)), blockdct.quantise(y, q3[0]))
    assert np.array_equal(blockdct.quantise(y, q3.astype(np.uint16)), c)
    # One table of shape (1, 8, 8) is one for every channel, as encode takes it.
    assert np.array_equal(blockdct.quantise(y, q3[:1]), blockdct.quantise(y, q3[0]))
    assert blockdct.quantise(y[0, 0, 0], q3[:1]).shape == (8, 8)


def code_blocks(text, language):
    return re.findall(rf"```{language}\n(.*?)```", text, flags=re.S)


def test_the_colour_page_examples_run(source_dir):
    text = (source_dir / "docs" / "colour.md").read_text(encoding="utf-8")
    blocks = code_blocks(text, "python")
    assert len(blocks) >= 3
    scope = {}
    for k, code in enumerate(blocks):
        exec(compile(code, f"docs/colour.md, Python example {k + 1}", "exec"), scope)
