"""encode, decode, dct and idct over Dask arrays, one task per chunk, equal bit for bit to
one in-memory call on the whole array.

Import it as ``import blockdct.dask``; ``import blockdct`` alone does not load Dask.

An image is padded by repeating its own last row and column, so a chunk can be encoded
on its own only when it holds whole 8x8 blocks of the image: along rows and columns every
chunk but the last must be a multiple of 8 (the last chunk holds the image's edge and may
be ragged). ``encode`` refuses other chunkings, naming the ``rechunk`` that mends them,
rather than rechunk behind the caller's back: rechunking moves the whole image between
workers, which the caller should choose, and chunks of 2050 that come out of an earlier
step usually mean that step wants changing too. Axes whose chunking cannot change the
result (the channels, the 8x8 of a block) are merged into one chunk quietly: that moves
at most one block row of data and lets a table per channel pass through unchanged.

>>> import numpy as np, dask.array as da, blockdct, blockdct.dask
>>> img = (np.arange(45 * 70) % 253).astype(np.uint8).reshape(45, 70)
>>> q = blockdct.table(75)
>>> c = blockdct.dask.encode(da.from_array(img, chunks=(16, 32)), q)
>>> c.shape, c.chunks[:2]
((6, 9, 8, 8), ((2, 2, 2), (4, 4, 1)))
>>> bool((c.compute() == blockdct.encode(img, q)).all())
True
>>> out = blockdct.dask.decode(c, q, img.shape)
>>> out.chunks
((16, 16, 13), (32, 32, 6))
>>> bool((out.compute() == blockdct.decode(blockdct.encode(img, q), q, img.shape)).all())
True
"""

import math
import warnings

import numpy as np

try:
    import dask.array as da
except ImportError as error:  # Dask is optional: only this module needs it
    raise ImportError(
        "blockdct.dask needs Dask's arrays: install Debian's python3-dask "
        "(apt-get install --no-install-recommends python3-dask), or dask[array] from pip."
    ) from error

from dask.base import tokenize
from dask.highlevelgraph import HighLevelGraph

from . import _codec, _transforms
from ._helpers import _image_shape
from ._mistakes import ImageWarning, layout_warning

__all__ = ["encode", "decode", "dct", "idct", "BAD_CHUNKS", "UNKNOWN_CHUNKS", "NO_WORKERS"]

BAD_CHUNKS = (
    "Image chunks must hold whole 8x8 blocks: along rows and columns, every chunk but the "
    "last must be a multiple of 8."
)
UNKNOWN_CHUNKS = "Chunk sizes must be known: call compute_chunk_sizes() on the array first."
NO_WORKERS = (
    "blockdct.dask takes no workers: each chunk is one task on one of a Dask worker's threads. Give the cluster "
    "its processes and threads instead: LocalCluster(n_workers=4, threads_per_worker=1), or python -m dask "
    "worker --nworkers 4 --nthreads 1."
)


def _no_workers(workers):
    # The in-memory calls' workers= would put several threads into each task, beside the
    # threads the cluster already runs tasks on: the cluster's own settings say how many.
    if workers is not None:
        raise TypeError(f"{NO_WORKERS} It is {workers!r}.")


def _dask_array(a, function):
    if not isinstance(a, da.Array):
        kind = type(a).__name__
        raise TypeError(f"blockdct.dask.{function} takes a Dask array; for {kind} call blockdct.{function}.")
    return a


def _multiple_of_8(n):
    """n rounded to the nearest multiple of 8, at least 8."""
    return max(8, 8 * round(n / 8))


def _check_known(a):
    """Refuse an array whose chunk sizes are unknown (after a boolean mask, say)."""
    if any(math.isnan(n) for sides in a.chunks for n in sides):
        raise ValueError(UNKNOWN_CHUNKS)


def _check_chunks(img):
    """Refuse a chunking whose interior chunks along rows or columns are not whole blocks."""
    _check_known(img)
    for axis, name in ((0, "rows"), (1, "columns")):
        sides = img.chunks[axis]
        for k, n in enumerate(sides[:-1]):
            if n % 8:
                fix = {a: _multiple_of_8(max(img.chunks[a])) for a in (0, 1)}
                raise ValueError(
                    f"{BAD_CHUNKS} Chunk {k} along the {name} has {n}: rechunk first, for example "
                    f"with img.rechunk({fix})."
                )


def _whole(a, axes):
    """a with each of axes in one chunk."""
    if all(len(a.chunks[axis]) == 1 for axis in axes):
        return a
    return a.rechunk({axis: -1 for axis in axes})


def _encode_chunk(chunk, q):
    # A chunk's values say nothing of the whole image's: no warning of how they look.
    return _codec._encode(chunk, q)


def _decode_chunk(chunk, q, shape):
    return _codec.decode(chunk, q, shape)


def encode(img, q, *, workers=None):
    """``blockdct.encode`` of a Dask image: its int16 blocks, as a Dask array of one task per chunk.

    Parameters
    ----------
    img : dask.array.Array of uint8, shape (H, W) or (H, W, C)
        Along rows and columns every chunk but the last must be a multiple of 8, so that each
        chunk holds whole blocks; the last may be ragged, since the image's own edge is
        repeated to fill its last blocks. A channel axis in several chunks is merged.
    q : array_like
        Any table ``blockdct.encode`` takes, passed to it unchanged.
    workers : None
        Not taken (a TypeError names the cluster's settings instead): each chunk is one
        task on one thread of a worker.

    Returns
    -------
    dask.array.Array of int16, shape (ceil(H/8), ceil(W/8), 8, 8) or (ceil(H/8), ceil(W/8), C, 8, 8)
        A chunk of h by w pixels gives a chunk of ceil(h/8) by ceil(w/8) blocks. Computed, it
        equals ``blockdct.encode(img.compute(), q)`` bit for bit.

    Raises
    ------
    ValueError
        "Image chunks must hold whole 8x8 blocks: along rows and columns, every chunk but the
        last must be a multiple of 8." followed by the chunk at fault and the ``rechunk`` that
        mends it; "Chunk sizes must be known: call compute_chunk_sizes() on the array
        first."; and, at once rather than on a worker, every refusal of ``blockdct.encode``
        for the image's dtype, its number of dimensions and the table.

    Warns
    -----
    ImageWarning
        For an image that looks channels-first or like a stack of images, as
        ``blockdct.encode`` warns of it. The warnings about an image's values (a mask of 0s
        and 1s, say) are not given: no chunk's values tell what the whole image's are.
    """
    _no_workers(workers)
    img = _dask_array(img, "encode")
    if img.ndim not in (2, 3):
        raise ValueError(f"{_codec.BAD_IMAGE} Its shape is {img.shape}.")
    # The in-memory call's own refusals of the dtype and the table, on an image with no pixels.
    _codec.encode(np.empty((0, 0) + img.shape[2:], dtype=img.dtype), q)
    _check_chunks(img)
    if layout_warning(img.shape, "dask.encode(i, q)"):
        warnings.warn(layout_warning(img.shape, "dask.encode(i, q)"), ImageWarning, stacklevel=2)
    if img.ndim == 3:
        img = _whole(img, [2])
    rows, cols = ([-(-n // 8) for n in sides] for sides in img.chunks[:2])
    chunks = (tuple(rows), tuple(cols)) + img.chunks[2:] + ((8,), (8,))
    return img.map_blocks(_encode_chunk, q, dtype=np.int16, chunks=chunks, new_axis=[img.ndim, img.ndim + 1],
                          meta=np.empty((0,) * (img.ndim + 2), dtype=np.int16))


def decode(c, q, shape, *, workers=None):
    """``blockdct.decode`` of Dask blocks: the uint8 image of ``shape``, as a Dask array of one task per chunk.

    Parameters
    ----------
    c : dask.array.Array, shape (ceil(H/8), ceil(W/8), 8, 8) or (ceil(H/8), ceil(W/8), C, 8, 8)
        Blocks of any dtype ``blockdct.decode`` takes, in any chunking of the block grid:
        every block is decoded on its own. The channel axis and the two axes of a block are
        merged into one chunk each where they are split.
    q : array_like
        Any table ``blockdct.decode`` takes, passed to it unchanged.
    shape : (H, W) or (H, W, C)
        The image's shape, ``img.shape``.
    workers : None
        Not taken, as in ``encode``.

    Returns
    -------
    dask.array.Array of uint8, of ``shape``
        A chunk of r by s blocks gives 8r by 8s pixels, the last chunks cropped to ``shape``.
        Computed, it equals ``blockdct.decode(c.compute(), q, shape)`` bit for bit.

    Raises
    ------
    TypeError, ValueError
        At once rather than on a worker, the refusals of ``blockdct.decode``: of the blocks'
        dtype, of the table, of a ``shape`` that is not two or three whole numbers, and of
        blocks that are not the block grid of ``shape``; and "Chunk sizes must be known:
        call compute_chunk_sizes() on the array first." for blocks of unknown chunk sizes
        (after a boolean mask, say).
    """
    _no_workers(workers)
    c = _dask_array(c, "decode")
    if c.ndim in (4, 5) and not any(math.isnan(n) for n in c.shape[2:]):
        # The in-memory call's own refusals of the dtype and the table, first as there, on no blocks.
        _codec.decode(np.empty((0, 0) + c.shape[2:], dtype=c.dtype), q, (0, 0) + c.shape[2:-2])
    _check_known(c)
    dims = _image_shape(shape, smallest=0)
    if dims is None:
        raise ValueError(f"{_codec.BAD_SHAPE} It is {shape!r}.")
    want = (-(-dims[0] // 8), -(-dims[1] // 8)) + dims[2:] + (8, 8)
    if c.shape != want:
        raise ValueError(f"{_codec.BAD_STACK} For an image of shape {dims} that is {want}, not {c.shape}.")
    c = _whole(c, range(2, c.ndim))
    last = [dims[0] - 8 * (want[0] - c.chunks[0][-1]), dims[1] - 8 * (want[1] - c.chunks[1][-1])]
    rows, cols = ([8 * n for n in sides[:-1]] + [end] for sides, end in zip(c.chunks[:2], last))
    chunks = (tuple(rows), tuple(cols)) + c.chunks[2:-2]
    # Each task is given its chunk's image shape in the graph, where map_blocks' block_info
    # would add a task per chunk and a round trip to the scheduler before each decode.
    name = "decode-" + tokenize(c, q, dims)
    channels = (0,) if len(dims) == 3 else ()
    layer = {(name, i, j) + channels: (_decode_chunk, (c.name, i, j) + channels + (0, 0), q, (h, w) + dims[2:])
             for i, h in enumerate(rows) for j, w in enumerate(cols)}
    graph = HighLevelGraph.from_collections(name, layer, dependencies=[c])
    return da.Array(graph, name, chunks, meta=np.empty((0,) * len(dims), dtype=np.uint8))


def _block_stack(a, function, message):
    a = _dask_array(a, function)
    if a.shape[-2:] != (8, 8):
        raise ValueError(f"{message} Its shape is {a.shape}, which does not end in (8, 8).")
    return _whole(a, [a.ndim - 2, a.ndim - 1])


def dct(a, *, workers=None):
    """``blockdct.dct`` of every block of a ``(..., 8, 8)`` Dask array, one task per chunk.

    The last two axes are merged into one chunk where they are split; any chunking of the
    leading axes is kept. Computed, the result equals ``blockdct.dct(a.compute())`` bit for
    bit. The refusals of ``blockdct.dct`` (of the dtype and of a shape that does not end in
    (8, 8)) come at once. ``workers`` is not taken, as in ``encode``.
    """
    _no_workers(workers)
    a = _block_stack(a, "dct", _transforms.DCT_SHAPE)
    _transforms.dct(np.empty((0, 8, 8), dtype=a.dtype))
    return a.map_blocks(_transforms.dct, dtype=np.float64, meta=np.empty((0,) * a.ndim))


def _idct_chunk(chunk, q):
    return _transforms.idct(chunk, q)


def idct(c, q, *, workers=None):
    """``blockdct.idct`` of every block of a ``(..., 8, 8)`` Dask array with the table ``q``.

    As ``dct``: the last two axes in one chunk, the leading axes' chunking kept, the result
    equal to ``blockdct.idct(c.compute(), q)`` bit for bit, the in-memory call's refusals at
    once. Tables of shape (C, 8, 8), one for each of the C entries of the stack's axis -3,
    keep that axis in one chunk, so that every chunk meets the tables it was given.
    """
    _no_workers(workers)
    c = _block_stack(c, "idct", _transforms.IDCT_SHAPE)
    _transforms.idct(np.empty((0,) + c.shape[-3:] if c.ndim >= 3 else (8, 8), dtype=c.dtype), q)
    if np.ndim(q) == 3 and np.shape(q)[0] != 1:
        c = _whole(c, [c.ndim - 3, c.ndim - 2, c.ndim - 1])
    return c.map_blocks(_idct_chunk, q, dtype=np.float64, meta=np.empty((0,) * c.ndim))
