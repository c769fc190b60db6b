"""Coefficient planes: blocks laid out in place, each 8x8 tile of the plane one block."""

import numpy as np  # noqa: F401 (the examples below use it)

from ._mistakes import real_array


def from_plane(plane):
    """The blocks of a coefficient plane, as ``encode`` returns them and ``decode`` takes them.

    A coefficient plane is an (8 rows) x (8 cols) array in which each 8x8 tile is one block
    of coefficients in place: ``plane[8*i + u, 8*j + v]`` is coefficient ``[u, v]`` (DC at
    ``[0, 0]``) of the block at block row i, block column j. It is the layout in which
    tools that read the coefficients out of compressed files give them, one plane per
    component.

    Parameters
    ----------
    plane : array_like, shape (8 rows, 8 cols) or (8 rows, 8 cols, C)
        Of any real dtype; C planes of one size stacked on the last axis.

    Returns
    -------
    ndarray, shape (rows, cols, 8, 8) or (rows, cols, C, 8, 8), of the plane's dtype
        ``b[i, j] = plane[8*i:8*i+8, 8*j:8*j+8]``: a view of the plane, no copy, wherever
        NumPy can make one (always, for an ndarray).

    Raises
    ------
    TypeError for a plane that does not hold real numbers; ValueError for one of another
    number of dimensions, or whose sides are not multiples of 8.

    Examples
    --------
    >>> import numpy as np, blockdct
    >>> plane = np.arange(16 * 24, dtype=np.int16).reshape(16, 24)
    >>> b = blockdct.from_plane(plane)
    >>> b.shape, bool((b[1, 2] == plane[8:16, 16:24]).all()), np.shares_memory(b, plane)
    ((2, 3, 8, 8), True, True)
    """
    plane = real_array(plane, "from_plane: plane must hold real numbers (a bool, integer or float dtype)")
    if plane.ndim not in (2, 3) or plane.shape[0] % 8 or plane.shape[1] % 8:
        raise ValueError("from_plane: plane must be of shape (8 rows, 8 cols) or (8 rows, 8 cols, C), "
                         f"not {plane.shape}")
    rows, cols = plane.shape[0] // 8, plane.shape[1] // 8
    channels = plane.shape[2:]
    # b[i, j, ..., u, v] = plane[8 i + u, 8 j + v, ...]
    grid = plane.reshape((rows, 8, cols, 8) + channels)
    return grid.transpose((0, 2) + tuple(range(4, 4 + len(channels))) + (1, 3))


def to_plane(blocks):
    """The coefficient plane of blocks: the inverse of ``from_plane``.

    Parameters
    ----------
    blocks : array_like, shape (rows, cols, 8, 8) or (rows, cols, C, 8, 8)
        As ``encode`` returns them, of any real dtype.

    Returns
    -------
    ndarray, shape (8 rows, 8 cols) or (8 rows, 8 cols, C), of the blocks' dtype
        ``plane[8*i:8*i+8, 8*j:8*j+8] = blocks[i, j]``; a view where NumPy can make one
        (of the blocks that ``from_plane`` gave, say), a new array otherwise.

    Raises
    ------
    TypeError for blocks that do not hold real numbers; ValueError for another shape.

    Examples
    --------
    >>> import numpy as np, blockdct
    >>> c = blockdct.encode(np.full((16, 24), 200, np.uint8), blockdct.table(50))
    >>> p = blockdct.to_plane(c)
    >>> p.shape, p.dtype, p[8, 16]
    ((16, 24), dtype('int16'), 36)
    """
    blocks = real_array(blocks, "to_plane: blocks must hold real numbers (a bool, integer or float dtype)")
    if blocks.ndim not in (4, 5) or blocks.shape[-2:] != (8, 8):
        raise ValueError("to_plane: blocks must be of shape (rows, cols, 8, 8) or (rows, cols, C, 8, 8), "
                         f"not {blocks.shape}")
    rows, cols = blocks.shape[:2]
    channels = blocks.shape[2:-2]
    # plane[8 i + u, 8 j + v, ...] = blocks[i, j, ..., u, v]
    n = blocks.ndim
    grid = blocks.transpose((0, n - 2, 1, n - 1) + tuple(range(2, 2 + len(channels))))
    return grid.reshape((8 * rows, 8 * cols) + channels)
