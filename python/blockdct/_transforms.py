"""dct and idct: the arguments checked, the output chosen, the blocks handed to the extension."""

import numpy as np

from . import _ext

# dtype kinds whose values are real numbers: bool, signed and unsigned integers, floats.
_REAL_KINDS = "biuf"

NOT_REAL_NUMERIC = "Input argument must be a real, full numeric array."
TABLE_NOT_REAL_NUMERIC = "Quantisation table must be a real, full numeric array."
DCT_SHAPE = "Input argument must be an 8 by 8 array."
IDCT_SHAPE = "Input argument must be 8 by 8 array."
BAD_TABLE = "Quantisation table must have 64 values of shape (8, 8)."
BAD_OUTPUT = "Output array must be a writable C-contiguous float64 array of the input's shape."


def _real_array(a, message):
    """a as an ndarray (no copy when it is one), or a TypeError if it is not real numbers."""
    if type(a) is not np.ndarray:
        try:
            a = np.asarray(a)
        except (TypeError, ValueError) as error:  # ragged sequences and the like
            raise TypeError(message) from error
    if a.dtype.kind not in _REAL_KINDS:
        raise TypeError(message)
    return a


def _blocks(a, message):
    if a.shape[-2:] != (8, 8):
        raise ValueError(f"{message} Its shape is {a.shape}, which does not end in (8, 8).")
    return a


def _readable_beside(a, out):
    """a, or a copy of it where writing out block by block would change a before it is read.

    The extension checks out itself before it writes anything. Writing into a itself is
    safe; only another view of the same memory needs the copy.
    """
    if not isinstance(out, np.ndarray):
        raise ValueError(f"{BAD_OUTPUT} The input's shape is {a.shape}.")
    if out is a or not np.may_share_memory(a, out):
        return a
    same = (
        a.dtype == np.float64
        and a.dtype.isnative
        and a.flags.c_contiguous
        and a.__array_interface__["data"][0] == out.__array_interface__["data"][0]
    )
    return a if same else a.copy()


def _call(transform, a, out, *rest):
    if out is None:
        out = np.empty(a.shape)
        transform(a, *rest, out)
        return out
    a = _readable_beside(a, out)
    try:
        transform(a, *rest, out)
    except ValueError as error:
        if str(error) == BAD_OUTPUT:
            raise ValueError(f"{BAD_OUTPUT} The input's shape is {a.shape}.") from None
        raise
    return out


def dct(a, out=None):
    """Forward 2-D DCT of every 8x8 block, in 32-bit fixed point, bit for bit.

    Parameters
    ----------
    a : array_like, shape (..., 8, 8)
        Each trailing 8x8 is one block, ``a[..., r, c]`` its row r and column c: one
        block of shape (8, 8), a stack (N, 8, 8), the (rows, cols, 8, 8) of ``blocks``,
        or any other leading shape. Any real dtype (bool, integers, floats), each value
        taken exactly as its float64 value, and any memory layout.
    out : ndarray, optional
        A writable C-contiguous float64 array of ``a``'s shape to hold the result; it
        may be ``a`` itself.

    Returns
    -------
    ndarray of float64, shape of ``a``, C-contiguous (``out`` when given)
        8 times the orthonormal DCT-II of each block's values truncated to 32-bit
        integers, as whole numbers; ``y[..., 0, 0]`` is the DC term, the vertical
        frequency runs along axis -2 and the horizontal along axis -1. Equals Octave's
        ``DCT(B)`` for the same matrix.

    Raises
    ------
    TypeError
        "Input argument must be a real, full numeric array." for complex, object,
        string and other dtypes that do not hold real numbers.
    ValueError
        "Input argument must be an 8 by 8 array." when the shape does not end in
        (8, 8); "Output array must be ..." for an unusable ``out``. A refused call
        writes nothing.

    Examples
    --------
    >>> import numpy as np, blockdct
    >>> y = blockdct.dct(np.full((8, 8), 128))
    >>> y[0, 0], np.count_nonzero(y)
    (8192.0, 1)
    """
    return _call(_ext.fdct, _blocks(_real_array(a, NOT_REAL_NUMERIC), DCT_SHAPE), out)


def idct(c, q, out=None):
    """Dequantising inverse 2-D DCT of every 8x8 block, in 32-bit fixed point, bit for bit.

    Parameters
    ----------
    c : array_like, shape (..., 8, 8)
        Quantised coefficients, each trailing 8x8 one block with ``c[..., 0, 0]`` its DC
        term; any real dtype and any memory layout, as for ``dct``.
    q : array_like, shape (8, 8)
        The quantisation table, shared by every block, in the block's orientation:
        ``q[0, 0]`` for the DC term, ``q[u, v]`` for ``c[..., u, v]``. Any real dtype.
    out : ndarray, optional
        A writable C-contiguous float64 array of ``c``'s shape to hold the result; it
        may be ``c`` itself.

    Returns
    -------
    ndarray of float64, shape of ``c``, C-contiguous (``out`` when given)
        Each block's coefficients times the table, transformed back at the orthonormal
        scale, plus 128, limited to 0..255: whole numbers. Coefficients are truncated
        to integers and reduced to their low 16 bits, table entries truncated to 32-bit
        integers. Equals Octave's ``IDCT(C, Q)`` for the same matrices.

    Raises
    ------
    TypeError
        "Input argument must be a real, full numeric array." or "Quantisation table
        must be a real, full numeric array." for dtypes that do not hold real numbers.
    ValueError
        "Input argument must be 8 by 8 array." when the shape of ``c`` does not end in
        (8, 8); "Quantisation table must have 64 values of shape (8, 8)." for any other
        table; "Output array must be ..." for an unusable ``out``. A refused call
        writes nothing.

    Examples
    --------
    >>> import numpy as np, blockdct
    >>> c = np.zeros((8, 8)); c[0, 0] = 12
    >>> blockdct.idct(c, np.ones((8, 8)))[0]
    array([130., 130., 130., 130., 130., 130., 130., 130.])
    """
    c = _blocks(_real_array(c, NOT_REAL_NUMERIC), IDCT_SHAPE)
    q = _real_array(q, TABLE_NOT_REAL_NUMERIC)
    if q.shape != (8, 8):
        raise ValueError(f"{BAD_TABLE} Its shape is {q.shape}.")
    return _call(_ext.idct, c, out, q)
