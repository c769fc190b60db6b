"""blockdct: a block-transform codec's 8x8 DCT and dequantising inverse DCT, bit for bit.

Both transforms compute in 32-bit fixed point (13-bit multipliers, the Loeffler,
Ligtenberg and Moschytz factorisation, two one-dimensional passes), so every result is a
whole number and the same on every machine, and equal to the Octave and MATLAB plug-ins'
DCT, IDCT, blockdct_encode and blockdct_decode.

- ``dct(a)``: 8 times the orthonormal 2-D DCT-II of each trailing 8x8 block of ``a``.
- ``idct(c, q)``: each block of coefficients times the table ``q``, transformed back,
  plus 128, limited to 0..255.
- ``encode(img, q)`` and ``decode(c, q, shape)``: a uint8 image to its quantised int16
  blocks and back in one pass each way, equal to the chain of the calls below; with
  ``subsampling="4:2:0"`` (or ``"4:2:2"``) a YCbCr image's chroma at half resolution, the
  blocks three arrays, one per plane.
- ``recompress(c, q1, q2, shape)``: blocks quantised with ``q1`` as ``encode`` gives them
  after decoding at ``q1`` and encoding at ``q2``, in one pass.
- ``blocks(img)`` and ``image(s, shape)``: an image to its blocks and back.
- ``table(quality, kind)``, ``quantise(y, q)`` and ``zigzag()``: the example tables, the
  quantisation that ``idct`` undoes (one table, or one per channel), and the zig-zag order.
- ``rgb_to_ycbcr(img)`` and ``ycbcr_to_rgb(img)``: full-range YCbCr as JFIF defines it.
- ``from_plane(plane)`` and ``to_plane(c)``: coefficient planes, each 8x8 tile one block in
  place, to blocks and back.
- ``to_uint8(x)``: 8-bit samples, halves away from zero, as every hint converts them.

A block ``b`` has ``b[r, c]`` in row r and column c, as in NumPy's own printing; a
coefficient block has its DC term at ``[0, 0]``. The transforms release the interpreter's
lock while they run, so threads transform in parallel.

>>> import numpy as np, blockdct
>>> img = (np.arange(24 * 40) % 251).astype(np.uint8).reshape(24, 40)
>>> q = blockdct.table(75)
>>> r = blockdct.idct(blockdct.quantise(blockdct.dct(blockdct.blocks(img) - 128), q), q)
>>> blockdct.image(r, img.shape).astype(np.uint8).shape
(24, 40)
>>> c = blockdct.encode(img, q)
>>> bool((blockdct.decode(c, q, img.shape) == blockdct.image(r, img.shape).astype(np.uint8)).all())
True
"""

import importlib.util as _importlib_util
import pathlib as _pathlib
import sys as _sys

_HERE = _pathlib.Path(__file__).resolve().parent

try:
    import numpy as _numpy  # noqa: F401 (the package's one dependency, checked first)
except ImportError as _error:
    raise ImportError(
        f"blockdct needs NumPy, which this Python ({_sys.executable}) does not have. On Debian, "
        "use a venv made over Debian's NumPy: apt-get install --no-install-recommends python3-numpy, "
        "then "
        "/usr/bin/python3 -m venv --system-site-packages VENV; elsewhere, pip install numpy. "
        "Another python3 that comes first on PATH sees none of Debian's packages."
    ) from _error

if _importlib_util.find_spec(__name__ + "._ext") is None:
    raise ImportError(
        f"blockdct's extension module _ext is not built in {_HERE}: this is the package's source "
        "folder, not an installed package. Install it (pip install --no-build-isolation . from "
        "the project's root, into a venv; or make python), and import it from another folder "
        "than python/, so that the installed package comes first.",
        name=__name__ + "._ext",
    )

from ._codec import decode, encode, recompress  # noqa: E402
from ._colour import rgb_to_ycbcr, ycbcr_to_rgb  # noqa: E402
from ._helpers import blocks, image, quantise, table, zigzag  # noqa: E402
from ._mistakes import ImageWarning, to_uint8  # noqa: E402
from ._planes import from_plane, to_plane  # noqa: E402
from ._transforms import dct, idct  # noqa: E402


def _version():
    from importlib import metadata

    try:
        return metadata.version(__name__)
    except metadata.PackageNotFoundError:
        return "unknown"


__version__ = _version()

__all__ = ["dct", "idct", "encode", "decode", "recompress", "blocks", "image", "table", "quantise", "zigzag",
           "rgb_to_ycbcr", "ycbcr_to_rgb", "from_plane", "to_plane", "to_uint8", "ImageWarning",
           "__version__"]
