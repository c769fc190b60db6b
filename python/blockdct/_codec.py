"""encode and decode: a codec's whole path between uint8 images and int16 coefficients, in
one pass of the extension each, which checks the arguments and makes the outputs."""

import warnings

import numpy as np

from . import _ext
from ._ext import NOT_REAL_NUMERIC, NOT_UINT8, TABLE_NOT_REAL_NUMERIC
# The sentences of refusals that blockdct.dask makes itself.
from ._ext import BAD_IMAGE, BAD_SHAPE, BAD_STACK  # noqa: F401
from ._mistakes import check_finite, decode_stack_hint, not_uint8, refined, warn_channels_first, zeros_and_ones
from ._mistakes import zeros_and_ones_warning, ImageWarning
from ._transforms import _array


def encode(img, q, *, workers=None):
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
    workers : int, optional
        Threads to split the image's block rows over, as SciPy's ``workers``: None or 1
        for one (the default), n > 0 for n, -1 for one per core. The result is the same,
        bit for bit, for every value; a call takes one thread per thousand blocks at the
        most.

    Returns
    -------
    ndarray of int16, shape (ceil(H/8), ceil(W/8), 8, 8) or (ceil(H/8), ceil(W/8), C, 8, 8)
        C-contiguous; ``c[i, j]`` (``c[i, j, k]`` of channel k) is the block at block row i,
        block column j, with its DC term at ``[0, 0]``.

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
        ``workers`` of 0 or below -1 (a TypeError for one that is not a whole number).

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
    """
    img = _array(img, NOT_UINT8, "encode")
    if img.dtype != np.uint8:
        # As blocks refuses them, and with the conversion that blocks gives.
        raise check_finite(img) or not_uint8(img)
    warn_channels_first(img, stacklevel=2, call="encode(i, q)")
    if img.size and zeros_and_ones(img):
        warnings.warn(zeros_and_ones_warning(img), ImageWarning, stacklevel=2)
    return _encode(img, q, workers)


def _encode(img, q, workers=None):
    """encode of a uint8 ndarray without the warnings about what its values look like:
    blockdct.dask's chunks, each a part of an image, whose look says nothing of the whole."""
    q = _array(q, TABLE_NOT_REAL_NUMERIC, "encode")
    try:
        return _ext.encode(img, q, workers)
    except ValueError as error:
        raise refined(error, table=q) from None


def decode(c, q, shape, *, workers=None):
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
    shape : (H, W) or (H, W, C)
        The image's shape, ``img.shape``: a tuple, list or 1-D array of whole numbers;
        an H or W of 0 takes no blocks and gives an empty image.
    workers : int, optional
        Threads to split the image's block rows over, as for ``encode``.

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
        the table's and ``workers``' refusals of ``encode``.

    Examples
    --------
    >>> import numpy as np, blockdct
    >>> c = np.zeros((1, 1, 8, 8), dtype=np.int16); c[0, 0, 0, 0] = 12
    >>> blockdct.decode(c, np.ones((8, 8)), (3, 5))
    array([[130, 130, 130, 130, 130],
           [130, 130, 130, 130, 130],
           [130, 130, 130, 130, 130]], dtype=uint8)
    """
    c = _array(c, NOT_REAL_NUMERIC, "decode")
    q = _array(q, TABLE_NOT_REAL_NUMERIC, "decode")
    try:
        return _ext.decode(c, q, shape, workers)
    except ValueError as error:
        raise refined(error, data=c, table=q, data_hint=decode_stack_hint) from None
