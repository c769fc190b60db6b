"""workers=: every call split over threads gives one thread's result bit for bit, and the
reference model's for dct and idct; the values SciPy's spelling refuses are refused."""

import numpy as np
import pytest

import blockdct
from _support import first_difference, library_blocks

WORKERS = [2, 3, 8, -1]
WORKERS_SENTENCE = (
    "workers must be a whole number: 1 or more for that many threads, or -1 for one per core (None is one thread)."
)


def _read(folder, name):
    return library_blocks(np.fromfile(folder / name, dtype=np.float64))


def _index(reference_dir):
    return [line.split()[:2] for line in (reference_dir / "index.txt").read_text().splitlines()]


def test_dct_and_idct_on_threads_give_the_models_bits(reference_dir):
    """Each distribution (4096 blocks, four threads' worth) read where it lies, gathered from
    a strided view and in place, against the model's answers."""
    for kind, name in _index(reference_dir):
        if kind == "forward":
            x, want = _read(reference_dir, f"forward_{name}_in.f64"), _read(reference_dir, f"forward_{name}_out.f64")
            strided = np.zeros((x.shape[0], 9, 11))[:, :8, 2:10]
            strided[...] = x
            for workers in WORKERS:
                in_place = x.copy()
                for how, got in [("read where it lies", blockdct.dct(x, workers=workers)),
                                 ("gathered", blockdct.dct(strided, workers=workers)),
                                 ("in place", blockdct.dct(in_place, out=in_place, workers=workers))]:
                    bad = first_difference(got, want)
                    assert bad is None, f"forward {name}, {how}, workers={workers}: block {bad} differs"
        else:
            coef, tables = _read(reference_dir, f"inverse_{name}_coef.f64"), _read(reference_dir, f"inverse_{name}_table.f64")
            want = _read(reference_dir, f"inverse_{name}_out.f64")
            # Its parts, one per table, as the channels of one stack: each thread's first
            # block may be of any channel.
            channels = tables.shape[0]
            as_channels = np.ascontiguousarray(coef.reshape(channels, -1, 8, 8).swapaxes(0, 1))
            expected = np.ascontiguousarray(want.reshape(channels, -1, 8, 8).swapaxes(0, 1))
            for workers in WORKERS:
                for how, c in [("read where it lies", as_channels), ("gathered", as_channels[::-1].copy()[::-1]),
                               ("channels stored apart", coef.reshape(channels, -1, 8, 8).swapaxes(0, 1))]:
                    got = blockdct.idct(c, tables, workers=workers)
                    bad = first_difference(got.reshape(-1, 8, 8), expected.reshape(-1, 8, 8))
                    assert bad is None, f"inverse {name}, {how}, workers={workers}: block {bad} differs"


def _picture(shape, seed):
    rng = np.random.default_rng(seed)
    y, x = np.ogrid[0:shape[0], 0:shape[1]]
    base = 128 + 100 * np.sin(x / 7 + seed) * np.cos(y / 5)
    if len(shape) == 3:
        base = base[:, :, None] + 30 * np.arange(shape[2])
    return np.clip(base + rng.integers(-40, 40, shape), 0, 255).astype(np.uint8)


COLOUR = _picture((251, 263, 3), 3)  # edge tiles cut on both axes, 33 x 33 x 3 blocks
IMAGES = {
    "grey, C order": _picture((400, 173), 1),
    "colour, C order": COLOUR,
    "colour, rows reversed": COLOUR[::-1],
    "colour, every axis reversed": COLOUR[::-1, ::-1, ::-1],
    "colour, planes stored apart": np.moveaxis(np.ascontiguousarray(np.moveaxis(COLOUR, 2, 0)), 0, 2),
    "grey, Fortran order": np.asfortranarray(COLOUR[:, :, 1]),
    "grey, strided": COLOUR[::1, ::2, 2],
}


@pytest.mark.parametrize("name", IMAGES)
def test_encode_and_decode_on_threads_give_one_threads_results(name):
    img = IMAGES[name]
    channels = img.shape[2] if img.ndim == 3 else 1
    for what, q in [("one table", blockdct.table(60)),
                    ("a table per channel", np.stack([blockdct.table(30 + 20 * k) for k in range(channels)]))]:
        c = blockdct.encode(img, q)
        image = blockdct.decode(c, q, img.shape)
        # The coefficients as decode reads them where they lie, and as it gathers them.
        stacks = {"int16": c, "int16, reversed rows": c[::-1].copy()[::-1], "int32": c.astype(np.int32),
                  "float64": c.astype(np.float64)}
        for workers in WORKERS:
            got = blockdct.encode(img, q, workers=workers)
            assert np.array_equal(got, c), f"{name}, {what}, workers={workers}: encode"
            for how, stack in stacks.items():
                back = blockdct.decode(stack, q, img.shape, workers=workers)
                assert np.array_equal(back, image), f"{name}, {what}, workers={workers}: decode of {how}"


def test_one_thread_is_the_default_and_small_calls_take_what_they_need():
    img = _picture((9, 17, 3), 4)
    q = blockdct.table(75)
    c = blockdct.encode(img, q)
    for workers in (None, 1, 64, 2**40):
        assert np.array_equal(blockdct.encode(img, q, workers=workers), c), f"workers={workers}"
        assert np.array_equal(blockdct.decode(c, q, img.shape, workers=workers), blockdct.decode(c, q, img.shape))
    for shape in [(0, 8, 8), (3, 0, 8, 8)]:
        assert blockdct.dct(np.zeros(shape), workers=8).shape == shape
    assert blockdct.decode(np.zeros((0, 3, 8, 8), np.int16), q, (0, 20), workers=-1).shape == (0, 20)


C8 = np.ones((8, 8))
CALLS = {
    "dct": lambda w: blockdct.dct(C8, workers=w),
    "dct into out": lambda w: blockdct.dct(C8, out=np.full((8, 8), 7.0), workers=w),
    "idct": lambda w: blockdct.idct(C8, C8, workers=w),
    "encode": lambda w: blockdct.encode(np.zeros((8, 8), np.uint8), C8, workers=w),
    "decode": lambda w: blockdct.decode(np.zeros((1, 1, 8, 8), np.int16), C8, (8, 8), workers=w),
}
REFUSED = [
    # workers, exception
    (0, ValueError), (-2, ValueError), (-(2**70), ValueError), (np.int64(0), ValueError),
    (True, TypeError), (np.bool_(True), TypeError), (2.0, TypeError), ("4", TypeError), ([2], TypeError),
]


@pytest.mark.parametrize("call", CALLS)
@pytest.mark.parametrize("workers, error", REFUSED, ids=[repr(w) for w, _ in REFUSED])
def test_refused_workers(call, workers, error):
    with pytest.raises(error) as raised:
        CALLS[call](workers)
    assert str(raised.value) == f"{WORKERS_SENTENCE} It is {workers!r}.", f"{call}, workers={workers!r}"


def test_numpys_integers_are_whole_numbers():
    for call in CALLS.values():
        assert np.array_equal(call(np.int32(3)), call(1))
