"""blockdct's C interface from Python's ctypes, with no bindings generator and no NumPy.

    python3 examples/c_interface.py [path/to/libblockdct.so.1]

Encodes a 20 x 30 grey ramp with the Annex K luminance table at quality 75, decodes it
back and prints the largest error; then shows a refused call's code and sentence. Without a
path, the library is found as the system finds it (ctypes.util.find_library).
"""

import ctypes
import ctypes.util
import sys

OK, COLUMN_MAJOR, ROW_MAJOR, LUMA = 0, 0, 1, 0


class ImageLayout(ctypes.Structure):
    """blockdct_image_layout: sample (y, x, ch) at first + y*row_step + x*col_step + ch*channel_step."""

    _fields_ = [("height", ctypes.c_size_t), ("width", ctypes.c_size_t), ("channels", ctypes.c_size_t),
                ("row_step", ctypes.c_ssize_t), ("col_step", ctypes.c_ssize_t),
                ("channel_step", ctypes.c_ssize_t), ("first", ctypes.c_size_t)]


class StackLayout(ctypes.Structure):
    """blockdct_stack_layout: where each coefficient of each block lies."""

    _fields_ = [("block_row_step", ctypes.c_ssize_t), ("block_col_step", ctypes.c_ssize_t),
                ("channel_step", ctypes.c_ssize_t), ("row_step", ctypes.c_ssize_t),
                ("col_step", ctypes.c_ssize_t), ("first", ctypes.c_size_t)]


def load(path=None):
    """The library, with the argument and result types of every function it exports."""
    lib = ctypes.CDLL(path or ctypes.util.find_library("blockdct") or "libblockdct.so.1")
    size, order, p = ctypes.c_size_t, ctypes.c_int, ctypes.POINTER
    f64, u8, i16 = p(ctypes.c_double), p(ctypes.c_uint8), p(ctypes.c_int16)
    signatures = {
        "blockdct_version": ([], ctypes.c_char_p),
        "blockdct_kernel_name": ([], ctypes.c_char_p),
        "blockdct_error_message": ([ctypes.c_int], ctypes.c_char_p),
        "blockdct_fdct": ([f64, size, f64, size, order], ctypes.c_int),
        "blockdct_idct": ([f64, size, f64, size, f64, size, order], ctypes.c_int),
        "blockdct_image_layout_of": ([size, size, size, order, p(ImageLayout), p(size)], ctypes.c_int),
        "blockdct_stack_layout_of": ([size, size, size, order, p(StackLayout), p(size)], ctypes.c_int),
        "blockdct_encode": ([i16, size, p(StackLayout), u8, size, p(ImageLayout), f64, size, order], ctypes.c_int),
        "blockdct_decode": ([u8, size, p(ImageLayout), i16, size, p(StackLayout), f64, size, order], ctypes.c_int),
        "blockdct_decode_f64": ([u8, size, p(ImageLayout), f64, size, p(StackLayout), f64, size, order],
                                ctypes.c_int),
        "blockdct_table": ([f64, size, ctypes.c_int, ctypes.c_int, order], ctypes.c_int),
    }
    for name, (argtypes, restype) in signatures.items():
        function = getattr(lib, name)
        function.argtypes, function.restype = argtypes, restype
    return lib


def check(lib, code):
    """Raises with the library's sentence unless `code` is OK."""
    if code != OK:
        raise RuntimeError(lib.blockdct_error_message(code).decode())


def main(argv):
    lib = load(argv[1] if len(argv) > 1 else None)
    h, w = 20, 30
    image, stack = ImageLayout(), StackLayout()
    samples, values = ctypes.c_size_t(), ctypes.c_size_t()
    check(lib, lib.blockdct_image_layout_of(h, w, 1, ROW_MAJOR, ctypes.byref(image), ctypes.byref(samples)))
    check(lib, lib.blockdct_stack_layout_of(h, w, 1, ROW_MAJOR, ctypes.byref(stack), ctypes.byref(values)))
    pixels = (ctypes.c_uint8 * samples.value)(*[(4 * x + 3 * y) % 256 for y in range(h) for x in range(w)])
    table = (ctypes.c_double * 64)()
    check(lib, lib.blockdct_table(table, 64, 75, LUMA, ROW_MAJOR))
    coef = (ctypes.c_int16 * values.value)()
    back = (ctypes.c_uint8 * samples.value)()
    check(lib, lib.blockdct_encode(coef, values, ctypes.byref(stack), pixels, samples, ctypes.byref(image),
                                   table, 1, ROW_MAJOR))
    check(lib, lib.blockdct_decode(back, samples, ctypes.byref(image), coef, values, ctypes.byref(stack),
                                   table, 1, ROW_MAJOR))
    error = max(abs(a - b) for a, b in zip(pixels, back))
    print(f"blockdct {lib.blockdct_version().decode()} ({lib.blockdct_kernel_name().decode()} kernel): "
          f"a {h} x {w} ramp at quality 75 comes back within {error} of itself")
    refused = lib.blockdct_table(table, 64, 0, LUMA, ROW_MAJOR)
    print(f"quality 0 is refused with code {refused}: {lib.blockdct_error_message(refused).decode()}")


if __name__ == "__main__":
    main(sys.argv)
