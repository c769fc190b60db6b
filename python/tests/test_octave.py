"""The Python functions give the same arrays as the Octave plug-ins and helpers on the same
generated images and blocks, bit for bit (the fixture script tests/octave_fixture.m)."""

import warnings

import numpy as np
import pytest

import blockdct
from _support import first_difference, same_bits


def read(folder, name):
    """An array that the fixture wrote, in Octave's shape and index order."""
    raw = np.fromfile(folder / f"{name}.f64", dtype="<f8")
    ndims = int(raw[0])
    shape = tuple(int(n) for n in raw[1:1 + ndims])
    return raw[1 + ndims:].reshape(shape, order="F")


def stack(s):
    """Octave's 8x8xN stack as (N, 8, 8): S(:, :, k) is s[k - 1]."""
    return np.moveaxis(s.reshape(8, 8, -1, order="F"), 2, 0)


def grid(s, shape):
    """Octave's blocks of an image (8x8xN or 8x8xNxC, down the block grid's columns first)
    as blocks() gives them: (ceil(H/8), ceil(W/8)[, C], 8, 8)."""
    rows, cols = -(-shape[0] // 8), -(-shape[1] // 8)
    channels = s.shape[3:] if s.ndim == 4 else ()
    g = s.reshape((8, 8, rows, cols) + channels, order="F")
    return np.moveaxis(g, (0, 1), (-2, -1))


IMAGES = [
    # name, dtype of the image, quality, kind
    ("grey", np.uint8, 75, "luma"),
    ("real", np.float64, 30, "chroma"),
    ("rgb", np.uint8, 90, "luma"),
    ("mask", np.bool_, 10, "chroma"),
    ("tiny", np.uint8, 100, "luma"),
    ("tile", np.uint8, 50, "chroma"),
]


@pytest.mark.parametrize("name, dtype, quality, kind", IMAGES, ids=[i[0] for i in IMAGES])
def test_an_image_through_helpers_and_transforms(octave_dir, name, dtype, quality, kind):
    img = octave_image(octave_dir, name, dtype)
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        s = blockdct.blocks(img)
    # Only the image whose values leave 0..255 and the mask (near-black as samples) are warned of.
    assert bool(caught) == (name in ("real", "mask")), f"{name}: {[str(w.message) for w in caught]}"
    q = blockdct.table(quality, kind)
    y = blockdct.dct(s - 128)
    c = blockdct.quantise(y, q)
    r = blockdct.idct(c, q)
    back = blockdct.image(r, img.shape)
    for step, got, expected in [
        ("blocks", s, grid(read(octave_dir, f"{name}_blocks"), img.shape)),
        ("dct", y, grid(read(octave_dir, f"{name}_dct"), img.shape)),
        ("quantise", c, grid(read(octave_dir, f"{name}_quantised"), img.shape)),
        ("idct", r, grid(read(octave_dir, f"{name}_idct"), img.shape)),
        ("image", back, read(octave_dir, f"{name}_back").reshape(img.shape)),
    ]:
        assert got.shape == expected.shape, f"{name}: {step} has shape {got.shape}, Octave's {expected.shape}"
        assert same_bits(got, expected), f"{name}: {step} differs from Octave's"


def octave_image(folder, name, dtype):
    img = read(folder, f"{name}_image")
    img = img.astype(dtype) if dtype is not np.float64 else img
    return img[:, :, 0] if img.ndim == 3 and img.shape[2] == 1 else img


@pytest.mark.parametrize("name, dtype, quality, kind", IMAGES, ids=[i[0] for i in IMAGES])
def test_an_image_through_encode_and_decode(octave_dir, name, dtype, quality, kind):
    img = octave_image(octave_dir, name, dtype)
    q = blockdct.table(quality, kind)
    with warnings.catch_warnings():
        # The real image's values leave 0..255, which the test above sees blocks warn of.
        warnings.simplefilter("ignore", UserWarning)
        c = blockdct.quantise(blockdct.dct(blockdct.blocks(img) - 128), q)
    cases = [("decode(the chain's coefficients)", blockdct.decode(c, q, img.shape), f"{name}_decoded")]
    if dtype is np.uint8:
        e = blockdct.encode(img, q)
        cases += [("encode", e, f"{name}_encoded"),
                  ("decode(encode)", blockdct.decode(e, q, img.shape), f"{name}_encoded_decoded")]
    for step, got, file in cases:
        expected = read(octave_dir, file)
        expected = grid(expected, img.shape) if step == "encode" else expected.reshape(img.shape)
        assert got.shape == expected.shape, f"{name}: {step} has shape {got.shape}, Octave's {expected.shape}"
        assert np.array_equal(got, expected), f"{name}: {step} differs from Octave's"


def test_encode_and_decode_with_large_table_entries(octave_dir):
    img = octave_image(octave_dir, "grey", np.uint8)
    q = read(octave_dir, "large_table").astype(np.int32)
    e = blockdct.encode(img, q)
    assert np.array_equal(e, grid(read(octave_dir, "large_encoded"), img.shape)), "encode differs from Octave's"
    assert np.array_equal(blockdct.decode(e, q, img.shape), read(octave_dir, "large_decoded")), "decode differs"


@pytest.mark.parametrize("tables", ["per_channel", "per_channel_large"])
def test_encode_and_decode_with_a_table_per_channel(octave_dir, tables):
    img = octave_image(octave_dir, "rgb", np.uint8)
    # Octave's 8x8xC tables, Q(:, :, k) for channel k, as Python's (C, 8, 8).
    q = np.moveaxis(read(octave_dir, f"{tables}_tables"), 2, 0)
    e = blockdct.encode(img, q)
    assert np.array_equal(e, grid(read(octave_dir, f"{tables}_encoded"), img.shape)), "encode differs from Octave's"
    out = blockdct.decode(e, q, img.shape)
    assert np.array_equal(out, read(octave_dir, f"{tables}_decoded")), "decode differs from Octave's"


def test_tables_and_zigzag(octave_dir):
    tables = read(octave_dir, "tables")
    for quality in range(1, 101):
        for k, kind in enumerate(["luma", "chroma"]):
            assert same_bits(blockdct.table(quality, kind), tables[:, :, quality - 1, k]), f"table({quality}, {kind!r})"
    z = read(octave_dir, "zigzag").astype(int).ravel() - 1  # Octave's column-major storage indices
    assert np.array_equal(blockdct.zigzag(), 8 * (z % 8) + z // 8)


STACKS = [
    # what, input file, its dtype in Python, table file and dtype (inverse), expected file
    ("DCT(A)", "dct_in", np.float64, None, None, "dct_out"),
    ("DCT(int16(A))", "dct_in", np.int16, None, None, "dct_int16_out"),
    ("DCT(single(F))", "dct_single_in", np.float32, None, None, "dct_single_out"),
    ("IDCT(C, Q)", "idct_coef", np.float64, "idct_table", np.float64, "idct_out"),
    ("IDCT(int32(C), uint8(Q))", "idct_coef", np.int32, "idct_table", np.uint8, "idct_int32_uint8_out"),
]


@pytest.mark.parametrize("what, given, dtype, table, table_dtype, expected", STACKS, ids=[s[0] for s in STACKS])
def test_stacks_of_blocks(octave_dir, what, given, dtype, table, table_dtype, expected):
    values = stack(read(octave_dir, given))
    with np.errstate(invalid="ignore", over="ignore"):
        # As Octave's int16() and single(): saturating, and rounding to nearest.
        typed = (np.clip(np.round(values), np.iinfo(dtype).min, np.iinfo(dtype).max).astype(dtype)
                 if np.dtype(dtype).kind == "i" else values.astype(dtype))
    if table is None:
        got = blockdct.dct(typed)
    else:
        got = blockdct.idct(typed, read(octave_dir, table).astype(table_dtype))
    bad = first_difference(got, stack(read(octave_dir, expected)))
    assert bad is None, f"{what}: block {bad} differs from Octave's"


def test_quantise_rounds_halves_as_octave(octave_dir):
    h = stack(read(octave_dir, "halves_in"))
    assert same_bits(blockdct.quantise(h, np.ones((8, 8))), stack(read(octave_dir, "halves_out")))


def python_blocks(s, shape):
    """Octave's 8x8xN(xC) stack, read as an array of Octave's shape, in Python's layout: the
    line that docs/colour.md gives."""
    rows, cols = -(-shape[0] // 8), -(-shape[1] // 8)
    return np.moveaxis(s.reshape((8, 8, rows, cols) + s.shape[3:], order="F"), (0, 1), (-2, -1))


def octave_stack(c):
    """Python's (rows, cols[, C], 8, 8) blocks as Octave's 8x8xN(xC) stack: the other line."""
    return np.moveaxis(c, (-2, -1), (0, 1)).reshape((8, 8, c.shape[0] * c.shape[1]) + c.shape[2:-2], order="F")


def test_the_layout_lines_both_ways(octave_dir):
    for name in ("grey", "rgb", "tile"):
        img = octave_image(octave_dir, name, np.uint8)
        s = read(octave_dir, f"{name}_encoded")
        c = blockdct.encode(img, blockdct.table(dict(grey=75, rgb=90, tile=50)[name],
                                                dict(grey="luma", rgb="luma", tile="chroma")[name]))
        assert np.array_equal(python_blocks(s, img.shape), c), f"{name}: Octave's stack to Python's layout"
        assert np.array_equal(octave_stack(c), s), f"{name}: Python's layout to Octave's stack"


def test_colour_conversion_equals_octave(octave_dir):
    for given, convert, expected in [
        ("colour_rgb", blockdct.rgb_to_ycbcr, "colour_ycbcr"),
        ("colour_grid", blockdct.rgb_to_ycbcr, "colour_grid_ycbcr"),
        ("colour_grid", blockdct.ycbcr_to_rgb, "colour_grid_rgb"),
    ]:
        got = convert(read(octave_dir, given).astype(np.uint8))
        assert got.dtype == np.uint8 and np.array_equal(got, read(octave_dir, expected)), f"{convert.__name__}({given})"


def test_a_colour_round_trip_with_a_table_per_channel_equals_octave(octave_dir):
    rgb = read(octave_dir, "colour_rgb").astype(np.uint8)
    q3 = np.moveaxis(read(octave_dir, "colour_tables"), 2, 0)
    assert np.array_equal(q3, np.stack([blockdct.table(75), blockdct.table(75, "chroma"), blockdct.table(75, "chroma")]))
    ycc = blockdct.rgb_to_ycbcr(rgb)
    c = blockdct.quantise(blockdct.dct(blockdct.blocks(ycc) - 128), q3)
    assert same_bits(c, grid(read(octave_dir, "colour_quantised"), rgb.shape)), "quantise with a table per channel"
    r = np.stack([blockdct.idct(c[:, :, k], q3[k]) for k in range(3)], axis=2)
    back = blockdct.ycbcr_to_rgb(blockdct.image(r, rgb.shape).astype(np.uint8))
    assert np.array_equal(back, read(octave_dir, "colour_back")), "the round trip back in RGB"
    # Fused, with the tables as they are: the same coefficients and the same image.
    fused = blockdct.encode(ycc, q3)
    assert np.array_equal(fused, c), "encode with a table per channel"
    assert np.array_equal(blockdct.ycbcr_to_rgb(blockdct.decode(fused, q3, rgb.shape)), back), "decode"


def test_the_conversions_of_the_hints_equal_octave(octave_dir):
    u = read(octave_dir, "unit_values").ravel()
    assert np.array_equal(blockdct.to_uint8(255 * u), read(octave_dir, "unit_uint8").ravel()), "uint8(255 * x)"
    f = u.astype(np.float32)
    assert np.array_equal(blockdct.to_uint8(255 * f), read(octave_dir, "unit_single_uint8").ravel()), "single"
    every = np.arange(65536, dtype=np.uint16)
    assert np.array_equal(blockdct.to_uint8(every / 257), read(octave_dir, "uint16_uint8").ravel()), "uint16"


def test_a_coefficient_plane_equals_octave(octave_dir):
    img = octave_image(octave_dir, "grey", np.uint8)
    plane = read(octave_dir, "grey_plane")
    c = blockdct.encode(img, blockdct.table(75))
    assert np.array_equal(blockdct.to_plane(c), plane), "to_plane"
    assert np.array_equal(blockdct.from_plane(plane), c), "from_plane"


@pytest.mark.parametrize("subsampling", ["4:2:2", "4:2:0"])
def test_subsampled_encode_decode_and_recompress_equal_octave(octave_dir, subsampling):
    name = subsampling.replace(":", "")
    rgb = read(octave_dir, "colour_rgb").astype(np.uint8)
    ycc = blockdct.rgb_to_ycbcr(rgb)
    q3 = np.moveaxis(read(octave_dir, "colour_tables"), 2, 0)
    h, w = rgb.shape[:2]
    sizes = [(h, w)] + [(-(-h // 2) if subsampling == "4:2:0" else h, -(-w // 2))] * 2
    planes = blockdct.encode(ycc, q3, subsampling=subsampling)
    assert len(planes) == 3, f"{subsampling}: {len(planes)} planes"
    for p, (got, size) in enumerate(zip(planes, sizes), 1):
        expected = grid(read(octave_dir, f"sub{name}_plane{p}"), size)
        assert np.array_equal(got, expected), f"{subsampling}: plane {p} differs from Octave's"
    out = blockdct.decode(planes, q3, rgb.shape, subsampling=subsampling)
    assert np.array_equal(out, read(octave_dir, f"sub{name}_decoded")), f"{subsampling}: decode differs from Octave's"
    again = blockdct.recompress(planes, q3, blockdct.table(40), rgb.shape, subsampling=subsampling)
    for p, (got, size) in enumerate(zip(again, sizes), 1):
        expected = grid(read(octave_dir, f"sub{name}_recompressed{p}"), size)
        assert np.array_equal(got, expected), f"{subsampling}: plane {p} recompressed differs from Octave's"


def test_recompress_equals_octave(octave_dir):
    rgb = read(octave_dir, "colour_rgb").astype(np.uint8)
    ycc = blockdct.rgb_to_ycbcr(rgb)
    q3 = np.moveaxis(read(octave_dir, "colour_tables"), 2, 0)
    got = blockdct.recompress(blockdct.encode(ycc, q3), q3, blockdct.table(40), rgb.shape)
    assert np.array_equal(got, grid(read(octave_dir, "colour_recompressed"), rgb.shape)), "recompress"
