"""compare_python.py LIBRARY: the C interface of the installed LIBRARY, called through
examples/c_interface.py's ctypes declarations, against the Python package on the same
arrays, bit for bit: encode and decode of random images of every shape class (grey and
colour, one table and one per channel, sizes that are and are not whole tiles), the batch
transforms in both orders, and the Annex K tables at every quality."""

import ctypes
import importlib.util
import pathlib
import sys

import numpy as np

import blockdct

ROOT = pathlib.Path(__file__).resolve().parents[2]
found = importlib.util.spec_from_file_location("c_interface", ROOT / "examples" / "c_interface.py")
capi = importlib.util.module_from_spec(found)
found.loader.exec_module(capi)
lib = capi.load(sys.argv[1])
failures = []


def pointer(a, ctype):
    return a.ctypes.data_as(ctypes.POINTER(ctype))


def expect(good, what):
    if not good:
        failures.append(what)
        print("FAILED:", what)


def layouts(h, w, c):
    image, stack = capi.ImageLayout(), capi.StackLayout()
    samples, values = ctypes.c_size_t(), ctypes.c_size_t()
    capi.check(lib, lib.blockdct_image_layout_of(h, w, c, capi.ROW_MAJOR, ctypes.byref(image), ctypes.byref(samples)))
    capi.check(lib, lib.blockdct_stack_layout_of(h, w, c, capi.ROW_MAJOR, ctypes.byref(stack), ctypes.byref(values)))
    return image, stack, samples.value, values.value


rng = np.random.default_rng(31)
shapes = [(1, 1), (8, 8), (13, 21), (64, 48), (17, 9, 3), (31, 40, 4), (8, 16, 2), (5, 70, 1)]
for shape in shapes:
    for per_channel in (False, True) if len(shape) == 3 else (False,):
        c = shape[2] if len(shape) == 3 else 1
        what = f"image {shape}, {'a table per channel' if per_channel else 'one table'}"
        img = rng.integers(0, 256, size=shape, dtype=np.uint8)
        if per_channel:
            q = np.stack([blockdct.table(int(rng.integers(1, 101)), "chroma" if k else "luma") for k in range(c)])
        else:
            q = rng.integers(1, 256, size=(8, 8)).astype(np.float64)
        tables = np.ascontiguousarray(q, dtype=np.float64)
        count = c if per_channel else 1
        image, stack, samples, values = layouts(shape[0], shape[1], c)
        coef = np.full(values, -1, dtype=np.int16)
        capi.check(lib, lib.blockdct_encode(pointer(coef, ctypes.c_int16), values, ctypes.byref(stack),
                                            pointer(img, ctypes.c_uint8), samples, ctypes.byref(image),
                                            pointer(tables, ctypes.c_double), count, capi.ROW_MAJOR))
        expected = blockdct.encode(img, q)
        expect(np.array_equal(coef, expected.reshape(-1)), f"encode, {what}")
        # Decode what Python encoded, with the coefficients perturbed so that some clamp.
        noisy = (expected.astype(np.int32) + rng.integers(-40, 41, size=expected.shape)).astype(np.int16)
        back = np.zeros(shape, dtype=np.uint8)
        capi.check(lib, lib.blockdct_decode(pointer(back, ctypes.c_uint8), samples, ctypes.byref(image),
                                            pointer(noisy, ctypes.c_int16), values, ctypes.byref(stack),
                                            pointer(tables, ctypes.c_double), count, capi.ROW_MAJOR))
        expect(np.array_equal(back, blockdct.decode(noisy, q, shape)), f"decode, {what}")
        as_f64 = noisy.astype(np.float64)
        back[...] = 0
        capi.check(lib, lib.blockdct_decode_f64(pointer(back, ctypes.c_uint8), samples, ctypes.byref(image),
                                                pointer(as_f64, ctypes.c_double), values, ctypes.byref(stack),
                                                pointer(tables, ctypes.c_double), count, capi.ROW_MAJOR))
        expect(np.array_equal(back, blockdct.decode(as_f64, q, shape)), f"decode_f64, {what}")

# The batch transforms, row-major as NumPy holds (N, 8, 8), and column-major as the
# transposed blocks.
blocks = rng.normal(0, 300, size=(257, 8, 8))
table = rng.integers(1, 300, size=(8, 8)).astype(np.float64)
for order, convert in ((capi.ROW_MAJOR, lambda a: a), (capi.COLUMN_MAJOR, lambda a: a.transpose(0, 2, 1))):
    data = np.ascontiguousarray(convert(blocks))
    out = np.empty_like(data)
    capi.check(lib, lib.blockdct_fdct(pointer(out, ctypes.c_double), out.size, pointer(data, ctypes.c_double),
                                      data.size, order))
    expect(np.array_equal(convert(out), blockdct.dct(blocks)), f"fdct, order {order}")
    coef = np.trunc(blocks / 20)
    data = np.ascontiguousarray(convert(coef))
    t = np.ascontiguousarray(convert(table[None])[0])
    capi.check(lib, lib.blockdct_idct(pointer(out, ctypes.c_double), out.size, pointer(data, ctypes.c_double),
                                      data.size, pointer(t, ctypes.c_double), 64, order))
    expect(np.array_equal(convert(out), blockdct.idct(coef, table)), f"idct, order {order}")

out = np.empty((8, 8))
for quality in range(1, 101):
    for kind, name in ((capi.LUMA, "luma"), (1, "chroma")):
        capi.check(lib, lib.blockdct_table(pointer(out, ctypes.c_double), 64, quality, kind, capi.ROW_MAJOR))
        expect(np.array_equal(out, blockdct.table(quality, name)), f"table({quality}, {name!r})")

print(f"the C interface against the Python package: {len(shapes)} image shapes, the batch transforms "
      f"in both orders, 200 tables; {len(failures)} failed")
sys.exit(1 if failures else 0)
