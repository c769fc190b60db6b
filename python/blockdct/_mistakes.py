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


# The calls that blockdct.dask has a version of, for a Dask array handed to NumPy's.
_DASK_CALLS = ("dct", "idct", "encode", "decode")


def as_array(a, message, function):
    """a as an ndarray (no copy when it is one), or a TypeError: with the message for what
    NumPy cannot make an array of (ragged sequences and the like); for a masked array,
    whose mask every call would ignore; and for a Dask array, which np.asarray would compute
    whole, in memory, behind the caller's back."""
    if type(a) is np.ndarray:
        return a
    if isinstance(a, np.ma.MaskedArray):
        raise TypeError("Masked arrays are not taken, since their mask would be ignored: fill the masked "
                        "values first, with np.ma.filled(a, value).")
    if type(a).__module__.split(".")[0] == "dask":
        instead = (f"call blockdct.dask.{function}, which works chunk by chunk" if function in _DASK_CALLS
                   else "call .compute() on it first, if it fits in memory")
        raise TypeError(f"{function} takes NumPy arrays, and this is a Dask array: {instead}")
    try:
        return np.asarray(a)
    except (TypeError, ValueError) as error:  # ragged sequences and the like
        raise TypeError(message) from error


def real_array(a, message):
    """a as an ndarray, as as_array makes it, or a TypeError with the message for values
    that are not real numbers; the message starts with the function's name."""
    a = as_array(a, message, message.split(":")[0])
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


def layout_warning(shape, call):
    """The warning for an image of this shape that is probably laid out otherwise: channels
    first, or a stack of images (N, H, W), whose N would be taken as rows; call is how the
    function is called on one image ("blocks(i)"), or None."""
    if channels_first(shape):
        return channels_first_hint(shape)
    if len(shape) == 3 and shape[2] > 4 and shape[0] and shape[1]:
        return (f"img of shape {shape} is taken as an image of {shape[0]} rows and {shape[2]} channels; for "
                f"a stack of {shape[0]} images, (N, H, W), pass them one at a time: [blockdct.{call} for i in img]")
    return None


def warn_channels_first(img, stacklevel, call="blocks(i)"):
    message = layout_warning(img.shape, call)
    if message:
        warnings.warn(message, ImageWarning, stacklevel=stacklevel + 1)


# A floating image of 0..1 and one of 0..255, converted as every hint converts them; a
# mask or a 1-bit image (0 and 1, True and False) is converted as an image of 0..1.
UNIT_RANGE_CONVERSION = "blockdct.to_uint8(255 * img)"
FULL_RANGE_CONVERSION = "blockdct.to_uint8(img)"


def zeros_and_ones(img):
    """Whether the bool, integer or float image img holds 0s and 1s alone, a 1 among them (or
    is bool): a mask or a 1-bit image, near-black as 8-bit samples. Not for an empty one."""
    if img.dtype.kind == "b":
        return True
    high = img.max()
    return high == 1 and img.min() >= 0 and (img.dtype.kind in "iu" or bool((img == np.trunc(img)).all()))


def zeros_and_ones_warning(img):
    return (f"img is {img.dtype.name} with all its values 0 or 1, which are near-black 8-bit samples; if it "
            f"is a mask or a 1-bit image, convert it first: {UNIT_RANGE_CONVERSION}")


def _conversion(img):
    """The conversion to 8-bit samples that the hints give for a non-empty integer or bool
    image, by its dtype and its values."""
    if img.dtype.kind == "b" or zeros_and_ones(img):
        return f"{UNIT_RANGE_CONVERSION} for a mask or a 1-bit image"
    low, high = img.min(), img.max()
    if low >= 0 and high <= 255:
        return f"{FULL_RANGE_CONVERSION}, whose values are 8-bit samples already"
    if img.dtype.kind == "u":
        top = np.iinfo(img.dtype).max // 255
        return f"blockdct.to_uint8(img / {top}) for a full-range {img.dtype.itemsize * 8}-bit image"
    plane = "blockdct.from_plane(img) for a plane of quantised coefficients, to decode"
    if low >= -128 and high <= 127:
        return f"blockdct.to_uint8(img + 128.0) for samples shifted to -128..127, or {plane}"
    return plane


def not_uint8(img):
    """The TypeError for an image of another dtype than uint8 where only uint8 is taken
    (encode, the colour conversions): the extension's sentence, and for an integer or bool
    image the conversion for it, as blocks gives it."""
    hint = f" For this one: {_conversion(img)}." if img.dtype.kind in "biu" and img.size else ""
    return TypeError(f"{NOT_UINT8}{hint} Its dtype is {img.dtype}.")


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
    """Refuses, or warns about, a non-empty image that is not 8-bit samples as it stands: the
    rules of Octave's blockdct_blocks."""
    warn_channels_first(img, stacklevel + 1)
    error = check_finite(img)
    if error is not None:
        raise error
    if zeros_and_ones(img):
        warnings.warn(zeros_and_ones_warning(img), ImageWarning, stacklevel=stacklevel + 1)
        return
    if img.dtype == np.uint8:
        return
    low, high = img.min(), img.max()
    if img.dtype.kind in "iu":
        if low < 0 or high > 255:
            raise ValueError(f"img is {img.dtype.name} with values from {low} to {high}, not 8-bit "
                             f"samples 0..255; convert it first: {_conversion(img)}")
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
    return ValueError(f"{TABLES_SHAPE if per_channel else TABLE_SHAPE} Its shape is {q.shape}.{table_hint(q)}")


def _plane_like(a):
    """Whether a 2-D or 3-D array could be a coefficient plane: both sides multiples of 8."""
    return a.ndim in (2, 3) and a.shape[0] % 8 == 0 and a.shape[1] % 8 == 0 and a.size > 64


_PLANE = "For a plane of quantised coefficients, each 8x8 tile one block, pass blockdct.from_plane({name}){to}."


def _octave_stack(a):
    """What a refusal of a block stack adds for an Octave 8x8xN (or 8x8xNxC) stack."""
    if a.ndim >= 3 and a.shape[:2] == (8, 8):
        order = "np.moveaxis(S, 2, 0)" if a.ndim == 3 else "np.moveaxis(S, (0, 1), (-2, -1))"
        return f" An Octave stack S of 8x8 blocks, S(:, :, k), is {order} in NumPy's order, block k - 1 first."
    return ""


def _in_a_row(a, name):
    """What a refusal of a block stack adds for 64 values in a row."""
    if a.ndim >= 1 and a.shape[-1] == 64:
        return (f" 64 values in a row become a block with np.reshape({name}, (8, 8)),"
                f" or {name}.reshape(-1, 8, 8) for many.")
    return ""


def dct_shape_hint(a):
    """What dct's refusal of a shape adds: an Octave stack, 64 values in a row, a coefficient
    plane, or an image."""
    hint = _octave_stack(a) or _in_a_row(a, "a")
    if hint or a.ndim not in (2, 3) or a.size <= 64:
        return hint
    if _plane_like(a) and a.dtype.kind in "iuf" and a.min() < 0:
        return " " + _PLANE.format(name="a", to=" to idct or decode: dct transforms samples")
    return " For an image, cut it into its blocks first: dct(blocks(img) - 128)."


def idct_shape_hint(c):
    """What idct's refusal of a shape adds: an Octave stack or a coefficient plane."""
    return _octave_stack(c) or _in_a_row(c, "c") or (" " + _PLANE.format(name="c", to="") if _plane_like(c) else "")


def decode_stack_hint(c):
    """What decode's refusal of the blocks adds for a coefficient plane."""
    return " " + _PLANE.format(name="c", to="") if _plane_like(c) else ""


def table_hint(q):
    """What a refusal of a table's shape adds: for a quality given as the table, and for
    tables stacked on the last axis."""
    if q.ndim == 0 and q.dtype.kind in "iuf":
        quality = q.item()
        if 1 <= quality <= 100 and quality == int(quality):
            return f" A quality is not a table: pass blockdct.table({int(quality)})."
        return " A quality is not a table: pass blockdct.table(quality), with quality a whole number from 1 to 100."
    if q.ndim == 3 and q.shape[:2] == (8, 8):
        return " Tables stacked on the last axis, (8, 8, C), are np.moveaxis(q, -1, 0)."
    if q.ndim >= 4 and q.shape[-2:] == (8, 8):
        return " Are these the coefficients? The coefficients come first, then the table."
    return ""


def explained(error, hint):
    """error (a ValueError of the extension) with the hint added, when there is one."""
    return ValueError(f"{error}{hint}") if hint else error


def refined(error, data=None, table=None, data_hint=None):
    """The extension's ValueError with what the package adds for its sentence: for the
    table's shape, table_hint of the table; for the blocks' shape, data_hint of the blocks."""
    text = str(error)
    if table is not None and text.startswith((TABLE_SHAPE, TABLES_SHAPE)):
        return explained(error, table_hint(table))
    if (
        data is not None
        and data_hint is not None
        and text.startswith((_ext.DCT_SHAPE, _ext.IDCT_SHAPE, _ext.BAD_STACK))
    ):
        return explained(error, data_hint(data))
    return error
