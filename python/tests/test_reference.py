"""dct and idct against the reference model, bit for bit, through every memory layout and
every real dtype: the model's answers on the reference suite's distributions (and on some
whose values narrower dtypes hold exactly) come from the fixture program, which shares no
code with the library."""

import warnings

import numpy as np
import pytest

import blockdct
from _support import first_difference, library_blocks


def _read(folder, name):
    return np.fromfile(folder / name, dtype=np.float64)


@pytest.fixture(scope="session")
def distributions(reference_dir):
    """{'forward': [(name, input, expected)], 'inverse': [(name, coef, tables, expected)]}"""
    found = {"forward": [], "inverse": []}
    for line in (reference_dir / "index.txt").read_text().splitlines():
        kind, name, *_ = line.split()
        if kind == "forward":
            found[kind].append((
                name,
                library_blocks(_read(reference_dir, f"forward_{name}_in.f64")),
                library_blocks(_read(reference_dir, f"forward_{name}_out.f64")),
            ))
        else:
            found[kind].append((
                name,
                library_blocks(_read(reference_dir, f"inverse_{name}_coef.f64")),
                library_blocks(_read(reference_dir, f"inverse_{name}_table.f64")),
                library_blocks(_read(reference_dir, f"inverse_{name}_out.f64")),
            ))
    assert found["forward"] and found["inverse"]
    return found


def _strided(x):
    big = np.zeros((2 * x.shape[0] + 1, 9, 11), dtype=x.dtype)
    view = big[1::2, :8, 2:10]
    view[...] = x
    return view


def _unaligned(x):
    raw = np.zeros(x.nbytes + 1, dtype=np.uint8)
    view = raw[1:].view(x.dtype).reshape(x.shape)
    view[...] = x
    return view


# Each makes an array of x's values (N, 8, 8) in another layout; the result is compared
# after .reshape(-1, 8, 8), so a layout may also change the leading shape.
LAYOUTS = {
    "C order": np.ascontiguousarray,
    "Fortran order": np.asfortranarray,
    "strided view": _strided,
    "blocks column-major": lambda x: np.ascontiguousarray(x.transpose(0, 2, 1)).transpose(0, 2, 1),
    "axes reversed": lambda x: np.ascontiguousarray(x.transpose(2, 1, 0)).transpose(2, 1, 0),
    "negative strides": lambda x: np.ascontiguousarray(x[::-1, ::-1, ::-1])[::-1, ::-1, ::-1],
    "unaligned": _unaligned,
    "grid of blocks": lambda x: x.reshape(8, -1, 8, 8),
    "grid, Fortran order": lambda x: np.asfortranarray(x.reshape(16, -1, 8, 8)),
}

DTYPES = [np.bool_, np.int8, np.uint8, np.int16, np.uint16, np.int32, np.uint32, np.int64, np.uint64,
          np.float16, np.float32, np.float64, np.longdouble]
BYTE_ORDERS = ["native", "swapped"]


def _as(x, dtype, order):
    """x in dtype and byte order, or None if the dtype does not hold x's values exactly."""
    dtype = np.dtype(dtype)
    with np.errstate(invalid="ignore", over="ignore"), warnings.catch_warnings():
        warnings.simplefilter("ignore", RuntimeWarning)
        converted = x.astype(dtype)
    if not np.array_equal(converted.astype(np.float64), x, equal_nan=True):
        return None
    if order == "swapped":
        converted = converted.astype(dtype.newbyteorder())
    return converted


def _describe(kind, name, layout, dtype, order):
    return f"{kind} {name}, {layout}, {np.dtype(dtype).name} {order}"


@pytest.mark.parametrize("order", BYTE_ORDERS)
@pytest.mark.parametrize("dtype", DTYPES, ids=lambda d: np.dtype(d).name)
@pytest.mark.parametrize("layout", LAYOUTS)
def test_dct_gives_the_models_bits(distributions, layout, dtype, order):
    tried = 0
    for name, x, expected in distributions["forward"]:
        typed = _as(x, dtype, order)
        if typed is None:
            continue
        a = LAYOUTS[layout](typed)
        before = a.copy()
        got = blockdct.dct(a)
        case = _describe("forward", name, layout, dtype, order)
        assert got.shape == a.shape and got.flags.c_contiguous and got.dtype == np.float64, case
        bad = first_difference(got.reshape(-1, 8, 8), expected)
        assert bad is None, (f"{case}: block {bad} differs\ninput:\n{x[bad]}\n"
                             f"got:\n{got.reshape(-1, 8, 8)[bad]}\nthe model gives:\n{expected[bad]}")
        assert np.array_equal(a, before, equal_nan=True), f"{case}: the input was written"
        tried += 1
    assert tried, f"no forward distribution is held exactly by {np.dtype(dtype).name}"


# Layouts for the tables, one per chunk in turn.
TABLE_LAYOUTS = ["C order", "Fortran order", "blocks column-major", "negative strides", "unaligned"]


@pytest.mark.parametrize("order", BYTE_ORDERS)
@pytest.mark.parametrize("dtype", DTYPES, ids=lambda d: np.dtype(d).name)
@pytest.mark.parametrize("layout", LAYOUTS)
def test_idct_gives_the_models_bits(distributions, layout, dtype, order):
    tried = 0
    for name, coef, tables, expected in distributions["inverse"]:
        typed = _as(coef, dtype, order)
        if typed is None:
            continue
        chunk = coef.shape[0] // tables.shape[0]
        for k, table in enumerate(tables):
            part = slice(k * chunk, (k + 1) * chunk)
            c = LAYOUTS[layout](typed[part])
            # The table in the same dtype where it holds the table's values.
            q = _as(table[None], dtype, order)
            q = (table[None] if q is None else q)
            q = LAYOUTS[TABLE_LAYOUTS[k % len(TABLE_LAYOUTS)]](q)[0]
            before_c, before_q = c.copy(), q.copy()
            got = blockdct.idct(c, q)
            case = f"{_describe('inverse', name, layout, dtype, order)}, table {k} ({q.dtype.name}, " \
                   f"{TABLE_LAYOUTS[k % len(TABLE_LAYOUTS)]})"
            assert got.shape == c.shape and got.flags.c_contiguous and got.dtype == np.float64, case
            bad = first_difference(got.reshape(-1, 8, 8), expected[part])
            assert bad is None, (f"{case}: block {bad} differs\ncoefficients:\n{coef[part][bad]}\n"
                                 f"table:\n{table}\ngot:\n{got.reshape(-1, 8, 8)[bad]}\n"
                                 f"the model gives:\n{expected[part][bad]}")
            assert np.array_equal(c, before_c, equal_nan=True), f"{case}: the coefficients were written"
            assert np.array_equal(q, before_q, equal_nan=True), f"{case}: the table was written"
        tried += 1
    assert tried, f"no inverse distribution is held exactly by {np.dtype(dtype).name}"


def test_idct_with_a_table_per_channel_gives_the_models_bits(distributions):
    """Each distribution's parts, one per table, as the channels of one (N, C, 8, 8) stack
    with its C tables: read where it lies, and gathered from channels stored apart."""
    for name, coef, tables, expected in distributions["inverse"]:
        channels = tables.shape[0]

        def as_channels(x):
            return x.reshape(channels, -1, 8, 8).swapaxes(0, 1)

        want = np.ascontiguousarray(as_channels(expected)).reshape(-1, 8, 8)
        for layout, c in [("C order", np.ascontiguousarray(as_channels(coef))), ("channels stored apart", as_channels(coef))]:
            got = blockdct.idct(c, tables)
            bad = first_difference(got.reshape(-1, 8, 8), want)
            assert bad is None, f"inverse {name}, its {channels} tables as channels, {layout}: block {bad} differs"


def test_out_and_in_place_give_the_models_bits(distributions):
    """out given, and out the input itself, for every distribution."""
    for name, x, expected in distributions["forward"]:
        out = np.full_like(x, np.nan)
        assert blockdct.dct(x, out=out) is out
        assert first_difference(out, expected) is None, f"forward {name}, into out"
        a = x.copy()
        assert blockdct.dct(a, out=a) is a
        assert first_difference(a, expected) is None, f"forward {name}, in place"
    for name, coef, tables, expected in distributions["inverse"]:
        chunk = coef.shape[0] // tables.shape[0]
        for k, table in enumerate(tables):
            part = slice(k * chunk, (k + 1) * chunk)
            c = coef[part].copy()
            assert blockdct.idct(c, table, out=c) is c
            assert first_difference(c, expected[part]) is None, f"inverse {name}, table {k}, in place"


def test_single_blocks_and_empty_stacks(distributions):
    name, x, expected = distributions["forward"][4]
    for k in (0, 1, 4095):
        assert first_difference(blockdct.dct(x[k]), expected[k]) is None, f"forward {name}, block {k} alone"
    name, coef, tables, expected = distributions["inverse"][0]
    assert first_difference(blockdct.idct(coef[3], tables[0]), expected[3]) is None, f"inverse {name}, block 3"
    for shape in [(0, 8, 8), (2, 0, 8, 8)]:
        assert blockdct.dct(np.zeros(shape)).shape == shape
        assert blockdct.idct(np.zeros(shape), np.ones((8, 8))).shape == shape


def test_overlapping_out_gives_the_models_bits(distributions):
    """out sharing memory with another view of the input: the input is read as it was."""
    name, x, expected = distributions["forward"][1]
    store = x[::-1].copy()
    got = blockdct.dct(store[::-1], out=store)
    assert first_difference(got, expected) is None, f"forward {name}, out over the reversed input"
    store = np.ascontiguousarray(x.transpose(0, 2, 1))
    got = blockdct.dct(store.transpose(0, 2, 1), out=store)
    assert first_difference(got, expected) is None, f"forward {name}, out over the transposed input"
    # C-order float64 input and out one block apart in the same memory, either way round.
    iname, coef, tables, iexpected = distributions["inverse"][0]
    part = slice(0, coef.shape[0] // tables.shape[0])
    for ahead, where in [(True, "one block ahead of"), (False, "one block behind")]:
        for kind, values, transform, want in [
            ("forward", x, blockdct.dct, expected),
            ("inverse", coef[part], lambda c, out: blockdct.idct(c, tables[0], out=out), iexpected[part]),
        ]:
            store = np.zeros((values.shape[0] + 1, 8, 8))
            source, out = (store[:-1], store[1:]) if ahead else (store[1:], store[:-1])
            source[...] = values
            got = transform(source, out=out)
            assert first_difference(got, want) is None, f"{kind}, out {where} the input"
