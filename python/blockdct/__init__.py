"""blockdct: a block-transform codec's 8x8 DCT and dequantising inverse DCT, bit for bit.

Both transforms compute in 32-bit fixed point (13-bit multipliers, the Loeffler,
Ligtenberg and Moschytz factorisation, two one-dimensional passes), so every result is a
whole number and the same on every machine, and equal to the Octave and MATLAB plug-ins'
DCT and IDCT.

- ``dct(a)``: 8 times the orthonormal 2-D DCT-II of each trailing 8x8 block of ``a``.
- ``idct(c, q)``: each block of coefficients times the table ``q``, transformed back,
  plus 128, limited to 0..255.
- ``blocks(img)`` and ``image(s, shape)``: an image to its blocks and back.
- ``table(quality, kind)``, ``quantise(y, q)`` and ``zigzag()``: the example tables, the
  quantisation that ``idct`` undoes, and the zig-zag order.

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

from ._codec import decode, encode
from ._helpers import blocks, image, quantise, table, zigzag
from ._transforms import dct, idct
from ._version import __version__

__all__ = ["dct", "idct", "encode", "decode", "blocks", "image", "table", "quantise", "zigzag", "__version__"]
