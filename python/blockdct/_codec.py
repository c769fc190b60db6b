"""encode, decode and recompress: a codec's whole path between uint8 images and int16
coefficients, and from coefficients at one table to those at another, in one pass of the
extension each, which checks the arguments and makes the outputs. With chroma subsampling
the coefficients are three arrays, one per plane (Y, Cb, Cr), each of its own plane's size."""

import operator
import warnings

import numpy as np

from . import _ext
from ._ext import NOT_REAL_NUMERIC, NOT_UINT8, TABLE_NOT_REAL_NUMERIC
from ._ext import COEFFICIENTS_INT16, PLANES_NEED_SUBSAMPLING, SUBSAMPLED_PLANES, SUBSAMPLING, SUBSAMPLING_CHANNELS
# The sentences of refusals that blockdct.dask makes itself.
from ._ext import BAD_IMAGE, BAD_SHAPE, BAD_STACK  # noqa: F401
from ._mistakes import check_finite, decode_stack_hint, not_uint8, refined, warn_channels_first, zeros_and_ones
from ._mistakes import zeros_and_ones_warning, ImageWarning
from ._transforms import _array


def encode(img, q, *, subsampling="4:4:4", workers=None):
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
    q : array_like, shape (8, 8) or (C, 8, 8)
        The table, whole numbers 1..65535 of any real dtype (``table(75)``, not 75), in the block's orientation:
        ``q[0, 0]`` for the DC term, as ``table`` returns it; one for every channel, or
        one per channel, ``q[k]`` for channel k (``np.stack([table(75), table(75,
        "chroma"), table(75, "chroma")])`` for YCbCr, say).
    subsampling : {"4:4:4", "4:2:2", "4:2:0"}, optional
        The chroma's resolution for a YCbCr image of shape (H, W, 3): "4:4:4" (the
        default) keeps every plane whole; "4:2:2" halves Cb and Cr across (H x ceil(W/2)
        samples) and "4:2:0" both ways (ceil(H/2) x ceil(W/2)). Chroma sample (i, j) is the
        mean of its 2x1 group (columns 2j, 2j + 1 of row i) or 2x2 group (rows 2i, 2i + 1),
        rounded half up in integers, ``(a + b + 1) >> 1`` or ``(a + b + c + d + 2) >> 2``,
        a column or row past the image's edge repeating the last. Each plane is then padded
        to its own block grid and encoded with its table as above.
    workers : int, optional
        Threads to split the image's block rows over, as SciPy's ``workers``: None or 1
        for one (the default), n > 0 for n, -1 for one per core. The result is the same,
        bit for bit, for every value; a call takes one thread per thousand blocks at the
        most.

    Returns
    -------
    ndarray of int16, shape (ceil(H/8), ceil(W/8), 8, 8) or (ceil(H/8), ceil(W/8), C, 8, 8)
        C-contiguous; ``c[i, j]`` (``c[i, j, k]`` of channel k) is the block at block row i,
        block column j, with its DC term at ``[0, 0]``. With "4:2:2" or "4:2:0", a tuple
        ``(y, cb, cr)`` of three such arrays instead, each (ceil(h/8), ceil(w/8), 8, 8) for
        its plane of h x w samples.

    Raises
    ------
    TypeError
        "Image must be of dtype uint8: convert it with blockdct.to_uint8(255 * img) if its
        values are 0..1, or with blockdct.to_uint8(img) if they are 0..255." for an image
        of any other dtype, and for an integer or bool one the conversion for its values
        (``blockdct.to_uint8(img)`` for 0..255, ``blockdct.to_uint8(img / 257)`` for a
        full-range uint16 image, ``blockdct.to_uint8(255 * img)`` for a mask, say); a
        masked array (its mask would be ignored) and a Dask array (``blockdct.dask.encode``);
        "Quantisation table must be a real, full numeric array." for a table that does
        not hold real numbers.
    ValueError
        For a floating image with a NaN or an infinity, as ``blocks`` refuses it;
        "Image must be an (H, W) or (H, W, C) array."; "Quantisation table must be of
        shape (8, 8), or (C, 8, 8) for one per channel; 64 values in a row become one
        with np.reshape(q, (8, 8))."; "Quantisation table entries must be whole numbers
        from 1 to 65535."; "Quantisation tables of shape (C, 8, 8) must be one for each
        of the image's C channels."; "workers must be a whole number: ..." for a
        ``workers`` of 0 or below -1 (a TypeError for one that is not a whole number);
        "subsampling must be '4:4:4' ..." for any other name ("420" included);
        "Subsampling '4:2:2' and '4:2:0' are for YCbCr images of shape (H, W, 3) ..." for
        a grey image or one of other channels.

    Warns
    -----
    ImageWarning
        For an image that looks channels-first or like a stack of images, and for one whose
        values are all 0 and 1 (a mask or a 1-bit image, near-black as samples, which
        ``blockdct.to_uint8(255 * img)`` converts), as ``blocks`` warns of them.

    Examples
    --------
    >>> import numpy as np, blockdct
    >>> img = np.full((10, 20), 200, dtype=np.uint8)
    >>> c = blockdct.encode(img, np.ones((8, 8)))
    >>> c.shape, c.dtype, c[0, 0, 0, 0], np.count_nonzero(c)
    ((2, 3, 8, 8), dtype('int16'), 576, 6)
    >>> ycc = np.zeros((10, 20, 3), dtype=np.uint8)
    >>> [p.shape for p in blockdct.encode(ycc, np.ones((8, 8)), subsampling="4:2:0")]
    [(2, 3, 8, 8), (1, 2, 8, 8), (1, 2, 8, 8)]
    """
    subsampling = _subsampling(subsampling)
    img = _array(img, NOT_UINT8, "encode")
    if img.dtype != np.uint8:
        # As blocks refuses them, and with the conversion that blocks gives.
        raise check_finite(img) or not_uint8(img)
    warn_channels_first(img, stacklevel=2, call="encode(i, q)")
    if img.size and zeros_and_ones(img):
        warnings.warn(zeros_and_ones_warning(img), ImageWarning, stacklevel=2)
    if subsampling != "4:4:4":
        _check_three_channels(img.shape, subsampling, "image's shape")
        q = _array(q, TABLE_NOT_REAL_NUMERIC, "encode")
        try:
            return _ext.encode_planes(img, q, subsampling, workers)
        except ValueError as error:
            raise refined(error, table=q) from None
    return _encode(img, q, workers)


def _encode(img, q, workers=None):
    """encode of a uint8 ndarray without the warnings about what its values look like:
    blockdct.dask's chunks, each a part of an image, whose look says nothing of the whole."""
    q = _array(q, TABLE_NOT_REAL_NUMERIC, "encode")
    try:
        return _ext.encode(img, q, workers)
    except ValueError as error:
        raise refined(error, table=q) from None


def decode(c, q, shape, *, subsampling="4:4:4", workers=None):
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
        to float64 as ``astype`` does, a few blocks at a time (32 blocks, or one block's
        channels where they are more), never the whole array at once. As in
        ``idct``, values are truncated to integers and reduced to their low 16 bits.
    q : array_like, shape (8, 8) or (C, 8, 8)
        The table ``c`` was quantised with, or the tables, one per channel: whole numbers
        1..65535 of any real dtype.
        With "4:2:2" or "4:2:0", the three planes' blocks ``(y, cb, cr)`` as ``encode``
        returns them: a tuple or list of int16 arrays (whole numbers -32768..32767 of
        another dtype are converted, a plane at a time).
    shape : (H, W) or (H, W, C)
        The image's shape, ``img.shape``: a tuple, list or 1-D array of whole numbers;
        an H or W of 0 takes no blocks and gives an empty image. With subsampling, the
        whole image's (H, W, 3), or (H, W), never a chroma plane's.
    subsampling : {"4:4:4", "4:2:2", "4:2:0"}, optional
        The subsampling ``c`` was encoded with. Each plane is decoded at its own size, and
        each chroma sample is repeated into its 2x1 or 2x2 group, cropped to H x W.
    workers : int, optional
        Threads to split the image's block rows over, as for ``encode``.

    Returns
    -------
    ndarray of uint8, of the given shape (H, W, 3 with subsampling), C-contiguous

    Raises
    ------
    TypeError
        "Input argument must be a real, full numeric array." for blocks that do not hold
        real numbers; "Quantisation table must be a real, full numeric array."
    ValueError
        "Image shape must be (H, W) or (H, W, C), in whole numbers."; "Coefficients must
        be of shape (ceil(H/8), ceil(W/8), 8, 8), or (ceil(H/8), ceil(W/8), C, 8, 8), for an
        image of shape (H, W) or (H, W, C)." for blocks that are not the image's block grid;
        the table's and ``workers``' refusals of ``encode``; with subsampling, "Subsampled
        coefficients must be a sequence of three int16 arrays ..." and "Coefficients of
        each plane must be of shape ..." (saying so for planes in another order than Y, Cb,
        Cr, and for a chroma plane's size given as ``shape``); without it, "Coefficients
        given as three planes take the subsampling they were encoded with ...".

    Examples
    --------
    >>> import numpy as np, blockdct
    >>> c = np.zeros((1, 1, 8, 8), dtype=np.int16); c[0, 0, 0, 0] = 12
    >>> blockdct.decode(c, np.ones((8, 8)), (3, 5))
    array([[130, 130, 130, 130, 130],
           [130, 130, 130, 130, 130],
           [130, 130, 130, 130, 130]], dtype=uint8)
    >>> ycc = np.full((10, 20, 3), 90, dtype=np.uint8)
    >>> planes = blockdct.encode(ycc, np.ones((8, 8)), subsampling="4:2:0")
    >>> bool((blockdct.decode(planes, np.ones((8, 8)), ycc.shape, subsampling="4:2:0") == 90).all())
    True
    """
    subsampling = _subsampling(subsampling)
    if subsampling != "4:4:4":
        planes, shape = _planes(c, shape, subsampling, "decode")
        q = _array(q, TABLE_NOT_REAL_NUMERIC, "decode")
        try:
            return _ext.decode_planes(planes, q, shape, subsampling, workers)
        except ValueError as error:
            raise refined(error, table=q) from None
    _refuse_planes(c)
    c = _array(c, NOT_REAL_NUMERIC, "decode")
    q = _array(q, TABLE_NOT_REAL_NUMERIC, "decode")
    try:
        return _ext.decode(c, q, shape, workers)
    except ValueError as error:
        raise refined(error, data=c, table=q, data_hint=decode_stack_hint) from None


def recompress(c, q1, q2, shape, *, subsampling="4:4:4", workers=None):
    """Coefficients quantised with ``q1`` decoded and encoded again with ``q2``, in one pass.

    The result equals ``encode(decode(c, q1, shape), q2)`` (with the same
    ``subsampling=``), bit for bit: each block is decoded to its 0..255 samples, cropped to
    its plane, padded again by repeating its last row and column, and quantised with
    ``q2``, a block row at a time, so that no image is made. It differs from requantising,
    ``round(c * q1 / q2)``, wherever a sample was limited to 0..255 or rounded. It equals
    Octave's ``blockdct_recompress`` on the same blocks.

    Parameters
    ----------
    c : ndarray of int16, or a tuple of three
        The blocks as ``encode`` returns them: (ceil(H/8), ceil(W/8)[, C], 8, 8), or with
        subsampling the three planes ``(y, cb, cr)``. Whole numbers -32768..32767 of another
        dtype are converted first.
    q1, q2 : array_like, shape (8, 8) or (C, 8, 8)
        The tables ``c`` was quantised with and the tables to quantise with, each one for
        every channel or one per channel, whole numbers 1..65535.
    shape : (H, W) or (H, W, C)
        The image's shape, as for ``decode``.
    subsampling : {"4:4:4", "4:2:2", "4:2:0"}, optional
        The subsampling ``c`` was encoded with; each plane is recompressed at its own size.
    workers : int, optional
        Threads to split the block rows over, as for ``encode``.

    Returns
    -------
    ndarray of int16 of ``c``'s shape, or a tuple of three with subsampling, C-contiguous

    Raises
    ------
    TypeError, ValueError
        As ``decode`` refuses its blocks, tables and shape, and "Coefficients to decode as
        planes or to recompress must be int16 ..." for values that int16 does not hold.

    Examples
    --------
    >>> import numpy as np, blockdct
    >>> img = (np.arange(20 * 30) % 251).astype(np.uint8).reshape(20, 30)
    >>> q1, q2 = blockdct.table(90), blockdct.table(50)
    >>> c1 = blockdct.encode(img, q1)
    >>> c2 = blockdct.recompress(c1, q1, q2, img.shape)
    >>> bool((c2 == blockdct.encode(blockdct.decode(c1, q1, img.shape), q2)).all())
    True
    """
    subsampling = _subsampling(subsampling)
    q1 = _array(q1, TABLE_NOT_REAL_NUMERIC, "recompress")
    q2 = _array(q2, TABLE_NOT_REAL_NUMERIC, "recompress")
    try:
        if subsampling != "4:4:4":
            planes, shape = _planes(c, shape, subsampling, "recompress")
            return _ext.recompress_planes(planes, q1, q2, shape, subsampling, workers)
        _refuse_planes(c)
        c = _int16(_array(c, NOT_REAL_NUMERIC, "recompress"), "The array")
        return _ext.recompress(c, q1, q2, _image_shape(shape), workers)
    except ValueError as error:
        bad_table = q2 if _table_shaped(q1) else q1
        data = c if isinstance(c, np.ndarray) else None
        raise refined(error, data=data, table=bad_table, data_hint=decode_stack_hint) from None


_SUBSAMPLINGS = ("4:4:4", "4:2:2", "4:2:0")
_PLANE_NAMES = ("Y", "Cb", "Cr")


def _table_shaped(q):
    return q.shape == (8, 8) or (q.ndim == 3 and q.shape[1:] == (8, 8))


def _subsampling(name):
    """The subsampling's name, or the ValueError for one that is none: "420" and "4-2-0"
    with the name they mean."""
    if isinstance(name, str) and name in _SUBSAMPLINGS:
        return name
    found = f" It is {name!r}."
    if isinstance(name, (str, int)):
        digits = "".join(ch for ch in str(name) if ch.isdigit())
        meant = [s for s in _SUBSAMPLINGS if s.replace(":", "") == digits]
        if meant:
            found += f" Write it subsampling={meant[0]!r}."
    raise ValueError(SUBSAMPLING + found)


def _check_three_channels(shape, subsampling, what):
    if len(shape) != 3 or shape[2] != 3:
        raise ValueError(f"{SUBSAMPLING_CHANNELS} The {what} is {tuple(shape)}, at {subsampling}.")


def _image_shape(shape):
    """shape as a tuple of two or three whole numbers, none negative, or the ValueError that
    decode gives (bool is no number here)."""
    bad = ValueError(f"{_ext.BAD_SHAPE} It is {shape!r}.")
    if isinstance(shape, (str, bytes, dict, set)):
        raise bad
    try:
        dims = list(shape)
    except TypeError:
        raise bad from None
    if len(dims) not in (2, 3):
        raise bad
    out = []
    for d in dims:
        if isinstance(d, (bool, np.bool_)):
            raise bad
        try:
            v = operator.index(d)
        except TypeError:
            raise bad from None
        if v < 0:
            raise bad
        out.append(v)
    return tuple(out)


def _int16(a, what):
    """a as int16 that the extension reads where it lies: native and aligned int16 as it is,
    int16 of the other byte order or unaligned copied, whole numbers -32768..32767 of any
    other real dtype converted; anything else refused."""
    if a.dtype.kind not in "biuf":
        raise TypeError(f"{COEFFICIENTS_INT16} {what} is of dtype {a.dtype}.")
    if a.dtype == np.int16:
        return a if a.dtype.isnative and a.flags.aligned else a.astype(np.int16)
    if a.size:
        with np.errstate(invalid="ignore"):
            whole = bool(np.all(np.trunc(a) == a)) if a.dtype.kind == "f" else True
            fits = whole and a.min() >= -32768 and a.max() <= 32767
        if not fits:
            raise ValueError(f"{COEFFICIENTS_INT16} {what} is of dtype {a.dtype}, "
                             "with values that int16 does not hold.")
    return a.astype(np.int16)


def _looks_like_planes(c):
    """Whether c is a sequence of coefficient arrays, as encode returns with subsampling."""
    return (isinstance(c, (tuple, list)) and 2 <= len(c) <= 4
            and all(isinstance(p, np.ndarray) and p.ndim == 4 for p in c))


def _refuse_planes(c):
    if _looks_like_planes(c):
        raise ValueError(f"{PLANES_NEED_SUBSAMPLING} These are {len(c)} arrays of shapes "
                         f"{', '.join(str(p.shape) for p in c)}, and subsampling is '4:4:4'.")


def _planes(c, shape, subsampling, function):
    """The three planes of c as int16 arrays and the image's shape, or the refusal of what
    they are instead."""
    if not isinstance(c, (tuple, list)):
        kind = f"an array of shape {c.shape}" if isinstance(c, np.ndarray) else f"a {type(c).__name__}"
        raise ValueError(f"{SUBSAMPLED_PLANES} It is {kind}.")
    if len(c) != 3:
        raise ValueError(f"{SUBSAMPLED_PLANES} There are {len(c)}.")
    shape = _image_shape(shape)
    if len(shape) == 3:
        _check_three_channels(shape, subsampling, "image's shape")
    planes = tuple(_int16(_array(p, NOT_REAL_NUMERIC, function), f"Plane {name}")
                   for p, name in zip(c, _PLANE_NAMES))
    return planes, shape
