"""Full-range YCbCr, as JFIF defines it, and back."""

import numpy as np

from ._mistakes import channels_first, channels_first_hint, not_uint8, real_array, to_uint8

_NOT_REAL = "Image must be an array of real numbers."


def _rgb_like(img, name):
    """img as a uint8 ndarray of shape (H, W, 3), or the refusal."""
    img = real_array(img, f"{name}: {_NOT_REAL}")
    if img.dtype != np.uint8:
        raise not_uint8(img)
    if img.ndim != 3 or img.shape[2] != 3:
        hint = f"; {channels_first_hint(img.shape)}" if channels_first(img.shape) else ""
        if img.ndim == 3 and img.shape[2] == 4:
            hint = "; for RGBA, drop the alpha channel first: img[..., :3]"
        raise ValueError(f"{name}: img must be of shape (H, W, 3), not {img.shape}{hint}")
    return img.astype(np.float64)


def rgb_to_ycbcr(img):
    """An RGB image in full-range YCbCr, as JFIF defines it (ITU-R BT.601 coefficients).

    For each pixel, in double precision, in this order::

        Y  =       0.299    R + 0.587    G + 0.114    B
        Cb = 128 - 0.168736 R - 0.331264 G + 0.5      B
        Cr = 128 + 0.5      R - 0.418688 G - 0.081312 B

    each rounded to a whole number, halves away from zero, and limited to 0..255
    (``to_uint8``). All three channels span 0..255, chroma centred on 128: the form that
    ``table(q, 'chroma')`` is made for, not the studio range (16..235) of some other
    conversions. This is the standard's formula in double precision, not the fixed-point
    conversion of any particular decoder, which may differ by one here and there. Equal to
    Octave's ``blockdct_rgb2ycbcr``, bit for bit.

    Parameters
    ----------
    img : ndarray of uint8, shape (H, W, 3)
        Channels last, R, G, B.

    Returns
    -------
    ndarray of uint8, shape (H, W, 3)
        Y, Cb, Cr.

    Raises
    ------
    TypeError for an image of another dtype, with its conversion, as ``encode`` refuses it;
    ValueError for another shape (a channels-first one named as such).

    Examples
    --------
    >>> import numpy as np, blockdct
    >>> blockdct.rgb_to_ycbcr(np.array([[[255, 0, 0], [128, 128, 128]]], np.uint8))
    array([[[ 76,  85, 255],
            [128, 128, 128]]], dtype=uint8)
    """
    x = _rgb_like(img, "rgb_to_ycbcr")
    r, g, b = x[..., 0], x[..., 1], x[..., 2]
    out = np.empty(x.shape, dtype=np.float64)
    out[..., 0] = 0.299 * r + 0.587 * g + 0.114 * b
    out[..., 1] = 128 - 0.168736 * r - 0.331264 * g + 0.5 * b
    out[..., 2] = 128 + 0.5 * r - 0.418688 * g - 0.081312 * b
    return to_uint8(out)


def ycbcr_to_rgb(img):
    """A full-range YCbCr image (as ``rgb_to_ycbcr`` makes it) back in RGB.

    For each pixel, in double precision, in this order::

        R = Y + 1.402    (Cr - 128)
        G = Y - 0.344136 (Cb - 128) - 0.714136 (Cr - 128)
        B = Y + 1.772    (Cb - 128)

    each rounded to a whole number, halves away from zero, and limited to 0..255
    (``to_uint8``): the inverse that JFIF gives, in double precision, not any decoder's
    fixed-point conversion. Equal to Octave's ``blockdct_ycbcr2rgb``, bit for bit.

    Parameters
    ----------
    img : ndarray of uint8, shape (H, W, 3)
        Y, Cb, Cr, as ``decode`` returns them.

    Returns
    -------
    ndarray of uint8, shape (H, W, 3)
        R, G, B.

    Raises
    ------
    As ``rgb_to_ycbcr``.

    Examples
    --------
    >>> import numpy as np, blockdct
    >>> rgb = np.array([[[255, 0, 0], [10, 200, 30]]], np.uint8)
    >>> blockdct.ycbcr_to_rgb(blockdct.rgb_to_ycbcr(rgb))
    array([[[254,   0,   0],
            [ 10, 200,  30]]], dtype=uint8)
    """
    x = _rgb_like(img, "ycbcr_to_rgb")
    y, cb, cr = x[..., 0], x[..., 1], x[..., 2]
    out = np.empty(x.shape, dtype=np.float64)
    out[..., 0] = y + 1.402 * (cr - 128)
    out[..., 1] = y - 0.344136 * (cb - 128) - 0.714136 * (cr - 128)
    out[..., 2] = y + 1.772 * (cb - 128)
    return to_uint8(out)
