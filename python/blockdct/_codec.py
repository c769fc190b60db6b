"""encode and decode: a codec's whole path between uint8 images and int16 coefficients, in
one pass of the extension each, with the arguments checked and the outputs made here."""

import numpy as np

from . import _ext
from ._helpers import _image_shape, _not_whole_entry
from ._transforms import NOT_REAL_NUMERIC, TABLE_NOT_REAL_NUMERIC, _real_array

NOT_UINT8 = (
    "Image must be of dtype uint8: convert it with np.round(img * 255).astype(np.uint8) "
    "if its values are 0..1, or with img.astype(np.uint8) if they are already 0..255."
)
BAD_IMAGE = "Image must be an (H, W) or (H, W, C) array."
TABLE_SHAPE = "Quantisation table must be an 8 by 8 array."
TABLE_VALUES = "Quantisation table entries must be whole numbers from 1 to 65535."
BAD_SHAPE = "Image shape must be (H, W) or (H, W, C), in whole numbers."
BAD_STACK = (
    "Coefficients must be of shape (ceil(H/8), ceil(W/8), 8, 8), or (ceil(H/8), ceil(W/8), C, 8, 8), "
    "for an image of shape (H, W) or (H, W, C)."
)

# Coefficients that the extension cannot read where they lie are converted to native
# float64 in slabs of whole blocks, at most this many values (at least one block's).
CHUNK_VALUES = 1 << 17


def _table(q):
    """q as the native float64 (8, 8) table the extension reads, or the refusal."""
    q = _real_array(q, TABLE_NOT_REAL_NUMERIC)
    if q.shape != (8, 8):
        raise ValueError(f"{TABLE_SHAPE} Its shape is {q.shape}.")
    t = q.astype(np.float64)
    if _not_whole_entry(t) is not None:
        raise ValueError(TABLE_VALUES)
    return t


def _grid(shape):
    """The coefficient shape of an image of `shape`: (ceil(H/8), ceil(W/8)[, C], 8, 8)."""
    return (-(-shape[0] // 8), -(-shape[1] // 8)) + tuple(shape[2:]) + (8, 8)


def encode(img, q):
    """A uint8 image to the int16 blocks of its quantised DCT coefficients, in one pass.

    Each 8x8 block of the image, padded to a multiple of 8 by repeating its last row and
    its last column, less 128, goes through ``dct`` and is quantised by ``q`` as
    ``quantise`` does (``round(y / (8 q))``, halves away from zero). The result equals

        ``quantise(dct(blocks(img) - 128), q)``

    value for value, without the chain's full-size float64 arrays: the image is read where
    it lies and only the result is allocated. It equals Octave's ``blockdct_encode`` on the
    same image (its block k = i + ceil(H/8) j is ``c[i, j]``, its element (r, c) is
    ``[..., r, c]``). The interpreter's lock is released while it works.

    Parameters
    ----------
    img : ndarray of uint8, shape (H, W) or (H, W, C)
        In any memory layout (C or Fortran order, strided or reversed views), read in place.
        An image with no rows or no columns gives no blocks.
    q : array_like, shape (8, 8)
        The table, whole numbers 1..65535 of any real dtype, in the block's orientation:
        ``q[0, 0]`` for the DC term, as ``table`` returns it.

    Returns
    -------
    ndarray of int16, shape (ceil(H/8), ceil(W/8), 8, 8) or (ceil(H/8), ceil(W/8), C, 8, 8)
        C-contiguous; ``c[i, j]`` (``c[i, j, k]`` of channel k) is the block at block row i,
        block column j, with its DC term at ``[0, 0]``.

    Raises
    ------
    TypeError
        "Image must be of dtype uint8: convert it with np.round(img * 255).astype(np.uint8)
        if its values are 0..1, or with img.astype(np.uint8) if they are already 0..255."
        for an image of any other dtype; "Quantisation table must be a real, full numeric
        array." for a table that does not hold real numbers.
    ValueError
        "Image must be an (H, W) or (H, W, C) array."; "Quantisation table must be an 8 by
        8 array."; "Quantisation table entries must be whole numbers from 1 to 65535."

    Examples
    --------
    >>> import numpy as np, blockdct
    >>> img = np.full((10, 20), 200, dtype=np.uint8)
    >>> c = blockdct.encode(img, np.ones((8, 8)))
    >>> c.shape, c.dtype, c[0, 0, 0, 0], np.count_nonzero(c)
    ((2, 3, 8, 8), dtype('int16'), 576, 6)
    """
    if type(img) is not np.ndarray:
        img = np.asarray(img)
    if img.dtype != np.uint8:
        raise TypeError(f"{NOT_UINT8} Its dtype is {img.dtype}.")
    if img.ndim not in (2, 3):
        raise ValueError(f"{BAD_IMAGE} Its shape is {img.shape}.")
    table = _table(q)
    out = np.empty(_grid(img.shape), dtype=np.int16)
    _ext.encode(img, table, out)
    return out


def _readable(c):
    """Whether the extension reads c where it lies: native, aligned int16 or float64."""
    return (
        c.dtype in (np.int16, np.float64)
        and c.dtype.isnative
        and c.flags.aligned
        and all(s % c.itemsize == 0 for s in c.strides)
    )


def decode(c, q, shape):
    """Quantised coefficient blocks back to the uint8 image of ``shape``, in one pass.

    Each block goes through ``idct`` with the table ``q`` (dequantised, transformed back,
    plus 128, limited to 0..255), is put back in its place, and the image is cropped to
    ``shape``. The result equals

        ``image(idct(c, q), shape).astype(np.uint8)``

    value for value, without the chain's full-size float64 arrays: only the image is
    allocated. It equals Octave's ``blockdct_decode`` on the same blocks, and
    ``decode(encode(img, q), q, img.shape)`` is a codec's whole round trip. The
    interpreter's lock is released while it works.

    Parameters
    ----------
    c : array_like, shape (ceil(H/8), ceil(W/8), 8, 8) or (ceil(H/8), ceil(W/8), C, 8, 8)
        The blocks as ``encode`` returns them. Native int16 and float64 arrays are read
        where they lie, in any memory layout. Any other real dtype (bool, integers,
        floats), and int16 or float64 of the other byte order or unaligned, is converted
        to float64 as ``astype`` does, a slab of blocks at a time (1 MiB of float64, or
        one block's channels where they are more), never the whole array at once. As in
        ``idct``, values are truncated to integers and reduced to their low 16 bits.
    q : array_like, shape (8, 8)
        The table ``c`` was quantised with: whole numbers 1..65535 of any real dtype.
    shape : (H, W) or (H, W, C)
        The image's shape, ``img.shape``; an H or W of 0 takes no blocks and gives an
        empty image.

    Returns
    -------
    ndarray of uint8, of the given shape, C-contiguous

    Raises
    ------
    TypeError
        "Input argument must be a real, full numeric array." for blocks that do not hold
        real numbers; "Quantisation table must be a real, full numeric array."
    ValueError
        "Image shape must be (H, W) or (H, W, C), in whole numbers."; "Coefficients must
        be of shape (ceil(H/8), ceil(W/8), 8, 8), or (ceil(H/8), ceil(W/8), C, 8, 8), for an
        image of shape (H, W) or (H, W, C)." for blocks that are not the image's block grid;
        the table's refusals of ``encode``.

    Examples
    --------
    >>> import numpy as np, blockdct
    >>> c = np.zeros((1, 1, 8, 8), dtype=np.int16); c[0, 0, 0, 0] = 12
    >>> blockdct.decode(c, np.ones((8, 8)), (3, 5))
    array([[130, 130, 130, 130, 130],
           [130, 130, 130, 130, 130],
           [130, 130, 130, 130, 130]], dtype=uint8)
    """
    c = _real_array(c, NOT_REAL_NUMERIC)
    table = _table(q)
    # An image with no rows or no columns is a round trip of no blocks, as in the plug-ins.
    dims = _image_shape(shape, smallest=0)
    if dims is None:
        raise ValueError(f"{BAD_SHAPE} It is {shape!r}.")
    want = _grid(dims)
    if c.shape != want:
        raise ValueError(f"{BAD_STACK} For an image of shape {dims} that is {want}, not {c.shape}.")
    out = np.empty(dims, dtype=np.uint8)
    if _readable(c):
        _ext.decode(c, table, out)
        return out
    rows, cols = want[:2]
    per_block = 64 * (dims[2] if len(dims) == 3 else 1)
    blocks = max(1, CHUNK_VALUES // max(per_block, 1))
    cols_per = max(1, min(cols, blocks))
    rows_per = max(1, blocks // cols_per)
    for i in range(0, rows, rows_per):
        for j in range(0, cols, cols_per):
            part = np.array(c[i:i + rows_per, j:j + cols_per], dtype=np.float64, order="C")
            _ext.decode(part, table, out[8 * i:8 * (i + rows_per), 8 * j:8 * (j + cols_per)])
    return out
