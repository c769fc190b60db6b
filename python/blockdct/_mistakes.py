"""The mistakes a user's first images make, each caught by one check with one message, in
every function that can see it: images that are not 8-bit samples as they stand,
channels-first images, and tables of 64 values in a row.

Every hint converts by one rule, ``to_uint8``: Octave's ``uint8()`` (halves away from
zero, limited to 0..255), so that the expression a hint gives, in ``blocks`` or in
``encode``, gives the same numbers, and those of Octave's hints.
"""

import warnings

import numpy as np

from . import _ext

_REAL_KINDS = "biuf"


class ImageWarning(UserWarning):
    """An image that is probably not what the call expects (channels first, samples scaled
    to 0..1, values with fractions or outside 0..255): the result is computed as asked,
    and ``warnings.filterwarnings("ignore", category=blockdct.ImageWarning)`` silences it."""


def to_uint8(x):
    """``x`` rounded to whole numbers, halves away from zero, limited to 0..255, as uint8.

    The one conversion that the package's hints give, and the rounding of
    ``rgb_to_ycbcr`` and ``ycbcr_to_rgb``: equal to Octave's ``uint8(x)`` for every
    value, NaN giving 0 as there. ``to_uint8(255 * img)`` is an image of 0..1 as 8-bit
    samples (Octave's ``im2uint8``), ``to_uint8(img / 257)`` a full-range uint16 image.
    (``np.round`` rounds halves to even, and ``astype(np.uint8)`` wraps values outside
    0..255.)

    Parameters
    ----------
    x : array_like of real numbers

    Returns
    -------
    ndarray of uint8, the shape of ``x``

    Examples
    --------
    >>> import numpy as np, blockdct
    >>> blockdct.to_uint8([0.5, 1.5, 2.5, -3, 254.5, 300, np.nan])
    array([  1,   2,   3,   0, 255, 255,   0], dtype=uint8)
    """
    x = real_array(x, "to_uint8: x must hold real numbers (a bool, integer or float dtype)")
    if x.dtype == np.uint8:
        return x.copy()
    x = x.astype(np.float64)
    whole = np.trunc(x)
    # x - whole is exact, so a half is seen as one; NaN compares false and stays NaN.
    with np.errstate(invalid="ignore"):
        rounded = np.where(np.abs(x - whole) >= 0.5, whole + np.sign(x), whole)
        return np.nan_to_num(np.clip(rounded, 0, 255), nan=0.0).astype(np.uint8)


def real_array(a, message):
    """a as an ndarray (no copy when it is one), or a TypeError with the message for values
    that are not real numbers, ragged and non-numeric sequences among them."""
    if type(a) is not np.ndarray:
        try:
            a = np.asarray(a)
        except (TypeError, ValueError) as error:  # ragged sequences and the like
            raise TypeError(message) from error
    if a.dtype.kind not in _REAL_KINDS:
        raise TypeError(message)
    return a


def channels_first(shape):
    """Whether an image of this shape looks like (C, H, W): a first axis of 1..4 and a last
    one of more than 4."""
    return len(shape) == 3 and 1 <= shape[0] <= 4 and shape[2] > 4


def channels_first_hint(shape):
    return (f"img of shape {shape} looks channels-first, (C, H, W), and is taken as an image of "
            f"{shape[0]} rows and {shape[2]} channels; images are (H, W, C): pass "
            "np.moveaxis(img, 0, -1)")


def warn_channels_first(img, stacklevel):
    if channels_first(img.shape):
        warnings.warn(channels_first_hint(img.shape), ImageWarning, stacklevel=stacklevel + 1)


def _conversion(dtype):
    """The conversion to 8-bit samples that the hints give for an integer dtype."""
    if dtype.kind == "u":
        top = np.iinfo(dtype).max // 255
        return f"blockdct.to_uint8(img / {top}) for a full-range {dtype.itemsize * 8}-bit image"
    return ("blockdct.to_uint8(img + 128.0) for samples shifted to -128..127, or "
            "blockdct.from_plane(img) for a plane of quantised coefficients, to decode")


# A floating image of 0..1 and one of 0..255, converted as every hint converts them.
UNIT_RANGE_CONVERSION = "blockdct.to_uint8(255 * img)"
FULL_RANGE_CONVERSION = "blockdct.to_uint8(img)"


def not_uint8(dtype):
    """The TypeError for an image of another dtype than uint8 where only uint8 is taken
    (encode, the colour conversions): the extension's sentence, and for an integer or bool
    dtype the conversion for it, as blocks gives it."""
    if dtype.kind in "iu":
        hint = f" For this one: {_conversion(dtype)}."
    elif dtype.kind == "b":
        hint = " For a mask: img.astype(np.uint8) * 255."
    else:
        hint = ""
    return TypeError(f"{NOT_UINT8}{hint} Its dtype is {dtype}.")


def check_finite(img):
    """The ValueError for a floating image with a NaN or an infinity, which has no sample."""
    if img.dtype.kind == "f":
        bad = np.argwhere(~np.isfinite(img))
        if len(bad):
            at = tuple(int(i) for i in bad[0])
            return ValueError(f"img has a value that is not finite, {img[at]} at {list(at)}, which "
                              "no 8-bit sample is; replace such values first (np.nan_to_num, say)")
    return None


def check_samples(img, stacklevel):
    """Refuses, or warns about, an image that is not 8-bit samples as it stands: the rules of
    Octave's blockdct_blocks."""
    warn_channels_first(img, stacklevel + 1)
    if img.dtype.kind == "b" or img.dtype == np.uint8:
        return
    error = check_finite(img)
    if error is not None:
        raise error
    low, high = img.min(), img.max()
    if img.dtype.kind in "iu":
        if low < 0 or high > 255:
            raise ValueError(f"img is {img.dtype.name} with values from {low} to {high}, not 8-bit "
                             f"samples 0..255; convert it first: {_conversion(img.dtype)}")
        return
    fractions = not (img == np.trunc(img)).all()
    if low >= 0 and high <= 1 and fractions:
        message = (f"img is {img.dtype.name} with all its values in 0..1, which dct truncates to 0 "
                   f"or 1; if it is an image of 0..1, convert it first: {UNIT_RANGE_CONVERSION}")
    elif low < 0 or high > 255:
        message = f"img has values from {low} to {high}, outside the 8-bit samples 0..255 that idct returns"
    elif fractions:
        message = (f"img is {img.dtype.name} with fractions, which dct truncates toward zero; round "
                   f"it first: {FULL_RANGE_CONVERSION}")
    else:
        return
    warnings.warn(message, ImageWarning, stacklevel=stacklevel + 1)


# The extension's sentences: the refusal of an image that is not uint8, which not_uint8
# completes, and of a table of another shape, one table or one per channel.
NOT_UINT8 = _ext.NOT_UINT8
TABLE_SHAPE = _ext.TABLE_SHAPE
TABLES_SHAPE = _ext.TABLES_SHAPE


def table_shape(q, per_channel):
    """The ValueError for a table of the wrong shape."""
    return ValueError(f"{TABLES_SHAPE if per_channel else TABLE_SHAPE} Its shape is {q.shape}.")


def dct_shape_hint(a):
    """What dct's refusal of a shape adds for a 2-D array larger than a block: an image."""
    if a.ndim == 2 and a.size > 64:
        return " For an image, cut it into its blocks first: dct(blocks(img) - 128)."
    return ""
