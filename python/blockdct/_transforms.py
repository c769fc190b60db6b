"""dct and idct: the arguments checked, the output chosen, the blocks handed to the extension."""

import numpy as np

from . import _ext
from ._ext import BAD_OUTPUT, NOT_REAL_NUMERIC, TABLE_NOT_REAL_NUMERIC
from ._mistakes import as_array, dct_shape_hint, idct_shape_hint, refined
# The sentences of refusals that blockdct.dask makes itself.
from ._ext import DCT_SHAPE, IDCT_SHAPE  # noqa: F401


def _array(a, message, function):
    """a as an ndarray (no copy when it is one), or a TypeError for what NumPy cannot make
    one of (ragged sequences and the like), a masked array or a Dask array. The extension
    checks the dtype and the shape."""
    return as_array(a, message, function)


def _readable_beside(a, out):
    """a, or a copy of it where writing out block by block would change a before it is read.

    Writing into a itself is safe; only another view of the same memory needs the copy.
    """
    if not isinstance(out, np.ndarray):
        raise ValueError(f"{BAD_OUTPUT} The input's shape is {a.shape}. out is a {type(out).__name__}, not an ndarray.")
    if out is a or not np.may_share_memory(a, out):
        return a
    same = (
        a.dtype == np.float64
        and a.dtype.isnative
        and a.flags.c_contiguous
        and a.__array_interface__["data"][0] == out.__array_interface__["data"][0]
    )
    return a if same else a.copy()


def _call(transform, a, out, *rest, workers=None):
    if out is None:
        out = np.empty(a.shape)
    else:
        a = _readable_beside(a, out)
    transform(a, *rest, out, workers)
    return out


def dct(a, out=None, *, workers=None):
    """Forward 2-D DCT of every 8x8 block, in 32-bit fixed point, bit for bit.

    Parameters
    ----------
    a : array_like, shape (..., 8, 8)
        Each trailing 8x8 is one block, ``a[..., r, c]`` its row r and column c: one
        block of shape (8, 8), a stack (N, 8, 8), the (rows, cols, 8, 8) of ``blocks``,
        or any other leading shape. Any real dtype (bool, integers, floats), each value
        taken exactly as its float64 value, and any memory layout. An Octave stack
        S(:, :, k) of 8 blocks, (8, 8, 8), is taken as it is, as 8 blocks ``S[i]`` that
        mix the Octave blocks: pass ``np.moveaxis(S, 2, 0)`` (for N other than 8 the
        refusal says so). For a codec's
        level shift subtract 128 in float (``blocks(img) - 128``): in uint8 arithmetic
        ``img - 128`` wraps around, 100 - 128 giving 228, which no call can tell from a
        sample.
    out : ndarray, optional
        A writable, aligned C-contiguous float64 array of ``a``'s shape to hold the
        result; it may be ``a`` itself.
    workers : int, optional
        Threads to split the blocks over, as SciPy's ``workers``: None or 1 for one
        (the default), n > 0 for n, -1 for one per core; NumPy's integers too. The
        result is the same, bit for bit, for every value; a call takes one thread per
        thousand blocks at the most, and more threads than cores only cost time. SciPy's
        other negative values, counted back from the cores (-2 for every core but one),
        are refused: pass ``os.cpu_count() - 1``. In ``blockdct.dask`` the cluster's
        workers and threads take its place.

    Returns
    -------
    ndarray of float64, shape of ``a``, C-contiguous (``out`` when given)
        8 times the orthonormal DCT-II of each block's values truncated to 32-bit
        integers (NaN, infinities and values beyond the 32-bit range become -2^31, and
        sums that leave 32 bits wrap, as in ``DCT``: no value is an error), as whole
        numbers; ``y[..., 0, 0]`` is the DC term, the vertical
        frequency runs along axis -2 and the horizontal along axis -1. Equals Octave's
        ``DCT(B)`` for the same matrix.

    Raises
    ------
    TypeError
        "Input argument must be a real, full numeric array." for complex, object,
        string and other dtypes that do not hold real numbers.
    ValueError
        "Input argument must be an 8 by 8 array." when the shape does not end in
        (8, 8); "Output array must be ..." for an unusable ``out``, an unaligned one
        included; "workers must be a whole number: ..." for a ``workers`` of 0, below
        -1 or not a whole number (a TypeError then). A refused call writes nothing.

    Notes
    -----
    The interpreter's lock is released while blocks are transformed, so calls on other
    threads run at once. Each thread must write its own ``out`` (or none): threads that
    write one shared ``out`` race, and what it then holds is undefined. Reading one input
    from many threads is safe.

    An ``out`` that shares memory with the input otherwise than by being the input itself
    (an overlapping slice or view) is written from a copy of the input, made first; ``out``
    given as the input itself, or apart from it, needs no copy.

    Examples
    --------
    >>> import numpy as np, blockdct
    >>> y = blockdct.dct(np.full((8, 8), 128))
    >>> y[0, 0], np.count_nonzero(y)
    (8192.0, 1)
    """
    a = _array(a, NOT_REAL_NUMERIC, "dct")
    try:
        return _call(_ext.fdct, a, out, workers=workers)
    except ValueError as error:
        # An image, a coefficient plane or an Octave stack: the refusal says what to pass.
        raise refined(error, data=a, data_hint=dct_shape_hint) from None


def idct(c, q, out=None, *, workers=None):
    """Dequantising inverse 2-D DCT of every 8x8 block, in 32-bit fixed point, bit for bit.

    Parameters
    ----------
    c : array_like, shape (..., 8, 8)
        Quantised coefficients, each trailing 8x8 one block with ``c[..., 0, 0]`` its DC
        term; any real dtype and any memory layout, as for ``dct``.
    q : array_like, shape (8, 8) or (C, 8, 8)
        The quantisation table, in the block's orientation: ``q[0, 0]`` for the DC term,
        ``q[u, v]`` for ``c[..., u, v]``. Any real dtype. One table is shared by every
        block (of shape (1, 8, 8) too); (C, 8, 8) is one per channel, ``q[k]`` for the
        blocks ``c[..., k, :, :]`` of a stack (..., C, 8, 8), as ``quantise`` takes them.
    out : ndarray, optional
        A writable, aligned C-contiguous float64 array of ``c``'s shape to hold the
        result; it may be ``c`` itself.
    workers : int, optional
        Threads to split the blocks over, as for ``dct``.

    Returns
    -------
    ndarray of float64, shape of ``c``, C-contiguous (``out`` when given)
        Each block's coefficients times the table, transformed back at the orthonormal
        scale, plus 128, limited to 0..255: whole numbers. Coefficients are truncated
        to integers and reduced to their low 16 bits (NaN and infinities become 0),
        table entries truncated to 32-bit integers (1.5 is used as 1, 0.9 and 0 as 0,
        which gives 128 everywhere; NaN as -2^31), with no warning: ``quantise`` and
        ``encode`` refuse such tables. Equals Octave's ``IDCT(C, Q)`` for the same matrices.

        ``idct`` is the codec's inverse (dequantise, transform back, +128, limit to
        0..255), not the inverse of ``dct``: ``idct(dct(s - 128), np.ones((8, 8)))`` is
        8 times too strong and mostly 0 and 255. Quantise first,
        ``idct(quantise(dct(s - 128), q), q)``.

    Raises
    ------
    TypeError
        "Input argument must be a real, full numeric array." or "Quantisation table
        must be a real, full numeric array." for dtypes that do not hold real numbers.
    ValueError
        "Input argument must be 8 by 8 array." when the shape of ``c`` does not end in
        (8, 8); "Quantisation table must be of shape (8, 8), or (C, 8, 8) for one per
        channel; 64 values in a row become one with np.reshape(q, (8, 8))." for any other
        table; "Quantisation tables of shape (C, 8, 8) must be one for each of the image's
        C channels." for C tables when ``c`` is not (..., C, 8, 8) and C is not 1; "Output
        array must be ..." for an unusable ``out``, an unaligned one included; the
        refusals of ``workers`` of ``dct``. A refused call writes nothing.

    Notes
    -----
    The interpreter's lock is released while blocks are transformed, so calls on other
    threads run at once. Each thread must write its own ``out`` (or none): threads that
    write one shared ``out`` race, and what it then holds is undefined. Reading one input
    from many threads is safe.

    An ``out`` that shares memory with the input otherwise than by being the input itself
    (an overlapping slice or view) is written from a copy of the input, made first; ``out``
    given as the input itself, or apart from it, needs no copy.

    Examples
    --------
    >>> import numpy as np, blockdct
    >>> c = np.zeros((8, 8)); c[0, 0] = 12
    >>> blockdct.idct(c, np.ones((8, 8)))[0]
    array([130., 130., 130., 130., 130., 130., 130., 130.])
    """
    c = _array(c, NOT_REAL_NUMERIC, "idct")
    q = _array(q, TABLE_NOT_REAL_NUMERIC, "idct")
    try:
        return _call(_ext.idct, c, out, q, workers=workers)
    except ValueError as error:
        raise refined(error, data=c, table=q, data_hint=idct_shape_hint) from None
