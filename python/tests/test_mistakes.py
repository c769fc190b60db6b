"""A new user's first mistakes: each gets one warning or error, with the same message and
class wherever the same mistake can be made, and the conversion its message gives makes
the composed chain, encode and (test_octave.py) Octave agree."""

import re
import warnings

import numpy as np
import pytest

import blockdct

RNG = np.random.default_rng(23)
Q = blockdct.table(75)
UNIT = RNG.random((24, 40))                                   # an image of 0..1
LUMA = 0.299 * RNG.integers(0, 256, (24, 40)) + 0.587 * 200   # 0..255 with fractions
WIDE = (RNG.integers(0, 65536, (24, 40))).astype(np.uint16)   # a full-range 16-bit image
SHIFTED = RNG.integers(-128, 128, (24, 40)).astype(np.int8)   # samples less 128
HOLED = np.where(RNG.random((24, 40)) < 0.01, np.nan, 255 * UNIT)
CHANNELS_FIRST = np.moveaxis(RNG.integers(0, 256, (24, 40, 3), dtype=np.uint8), 2, 0)
UNIT_IMAGE = (255 * UNIT).astype(np.uint8)
ROW = np.asarray(Q).ravel()                                   # a table typed as 64 values in a row
C = blockdct.encode(np.zeros((24, 40), np.uint8), Q)


def outcome(call):
    """(class, message) of the warning or exception that call gives, or (None, None)."""
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        try:
            call()
        except Exception as error:  # noqa: BLE001 - the class is what is checked
            return type(error), str(error)
    if caught:
        assert len(caught) == 1, [str(w.message) for w in caught]
        return caught[0].category, str(caught[0].message)
    return None, None


MISTAKES = [
    # mistake, class, what the message says, the calls that can make it
    ("channels first", blockdct.ImageWarning, "np.moveaxis(img, 0, -1)",
     [lambda: blockdct.blocks(CHANNELS_FIRST), lambda: blockdct.encode(CHANNELS_FIRST, Q)]),
    ("0..1 image", blockdct.ImageWarning, "convert it first: blockdct.to_uint8(255 * img)",
     [lambda: blockdct.blocks(UNIT)]),
    ("0..1 image, to encode", TypeError, "blockdct.to_uint8(255 * img) if its values are 0..1",
     [lambda: blockdct.encode(UNIT, Q), lambda: blockdct.rgb_to_ycbcr(np.dstack([UNIT] * 3)),
      lambda: blockdct.ycbcr_to_rgb(np.dstack([UNIT] * 3))]),
    ("fractions", blockdct.ImageWarning, "which dct truncates toward zero; round it first: blockdct.to_uint8(img)",
     [lambda: blockdct.blocks(LUMA)]),
    ("16 bits", ValueError, "img is uint16 with values from", [lambda: blockdct.blocks(WIDE)]),
    ("16 bits, to encode", TypeError, "blockdct.to_uint8(img / 257) for a full-range 16-bit image",
     [lambda: blockdct.encode(WIDE, Q), lambda: blockdct.rgb_to_ycbcr(np.dstack([WIDE] * 3))]),
    ("NaN", ValueError, "img has a value that is not finite, nan at",
     [lambda: blockdct.blocks(HOLED), lambda: blockdct.encode(HOLED, Q)]),
    ("infinity", ValueError, "img has a value that is not finite, -inf at [0, 1]",
     [lambda: blockdct.blocks(np.array([[0, -np.inf]])), lambda: blockdct.encode(np.array([[0, -np.inf]]), Q)]),
    ("int8", ValueError, "img is int8 with values from -128 to 127, not 8-bit samples 0..255; convert it first: "
     "blockdct.to_uint8(img + 128.0) for samples shifted to -128..127", [lambda: blockdct.blocks(SHIFTED)]),
    ("a coefficient plane", ValueError, "or blockdct.from_plane(img) for a plane of quantised coefficients, to decode",
     [lambda: blockdct.blocks(blockdct.to_plane(blockdct.encode(UNIT_IMAGE, Q)))]),
    ("int8, to encode", TypeError, "blockdct.to_uint8(img + 128.0) for samples shifted to -128..127",
     [lambda: blockdct.encode(SHIFTED, Q)]),
    ("64 values in a row, one table", ValueError, "Quantisation table must be of shape (8, 8); 64 values in a row "
     "become one with np.reshape(q, (8, 8)).",
     [lambda: blockdct.idct(C, ROW), lambda: blockdct.idct(C, ROW[None, :])]),
    ("64 values in a row, one table or one per channel", ValueError, "Quantisation table must be of shape (8, 8), "
     "or (C, 8, 8) for one per channel; 64 values in a row become one with np.reshape(q, (8, 8)).",
     [lambda: blockdct.quantise(C, ROW), lambda: blockdct.quantise(C, ROW[:, None]),
      lambda: blockdct.encode(C[0, 0].astype(np.uint8), ROW), lambda: blockdct.decode(C, ROW, (24, 40))]),
    ("dct of an image", ValueError, "For an image, cut it into its blocks first: dct(blocks(img) - 128).",
     [lambda: blockdct.dct(np.zeros((512, 512))), lambda: blockdct.dct(np.zeros((24, 40), np.uint8))]),
    ("ragged list", TypeError, "", [lambda: blockdct.encode([[1, 2], [3]], Q), lambda: blockdct.dct([[1, 2], [3]]),
                                    lambda: blockdct.blocks([[1, 2], [3]]), lambda: blockdct.quantise([[1], [2, 3]], Q),
                                    lambda: blockdct.from_plane([[1, 2], [3]]), lambda: blockdct.to_uint8([[1], [2, 3]])]),
    ("non-numeric list", TypeError, "", [lambda: blockdct.encode([["a", "b"]], Q), lambda: blockdct.dct([["a"] * 8] * 8),
                                         lambda: blockdct.blocks([["a", "b"]]), lambda: blockdct.idct(C, [["a"] * 8] * 8)]),
]


@pytest.mark.parametrize("mistake, kind, says, calls", MISTAKES, ids=[m[0] for m in MISTAKES])
def test_each_mistake_has_one_message_wherever_it_is_made(mistake, kind, says, calls):
    seen = [outcome(call) for call in calls]
    for k, (got, message) in enumerate(seen):
        assert got is kind, f"{mistake}, call {k}: {got} {message!r}"
        assert says in message, f"{mistake}, call {k}: {message!r}"
    if kind is not TypeError or says:
        # One sentence, whatever the shape of the input it names.
        same = {re.sub(r"\((\d+, )*\d*,?\)", "(...)", message) for _, message in seen}
        assert len(same) == 1, f"{mistake}: {[m for _, m in seen]}"


def test_the_int8_message_speaks_of_int8_alone():
    _, message = outcome(lambda: blockdct.blocks(SHIFTED))
    assert "int8" in message and "16" not in message and "uint" not in message.replace("to_uint8", "")


def test_dct_and_idct_still_take_any_values():
    for values in (np.full((8, 8), np.nan), np.full((8, 8), 0.5), np.full((8, 8), 1e12)):
        assert outcome(lambda: blockdct.dct(values)) == (None, None)
        assert outcome(lambda: blockdct.idct(values, Q)) == (None, None)


def hint(message):
    """The conversion that a message gives for its image: the first blockdct.to_uint8(...)
    expression in it, or in what it says of its own dtype ("For this one: ...")."""
    found = re.findall(r"blockdct\.to_uint8\((?:[^()]|\([^()]*\))*\)", message.split("For this one:")[-1])
    assert found, message
    return found[0]


@pytest.mark.parametrize("img, call", [
    (UNIT, blockdct.blocks), (UNIT, lambda img: blockdct.encode(img, Q)), (LUMA, blockdct.blocks),
    (WIDE, blockdct.blocks), (WIDE, lambda img: blockdct.encode(img, Q)), (SHIFTED, blockdct.blocks),
    (SHIFTED, lambda img: blockdct.encode(img, Q)),
], ids=["0..1, blocks", "0..1, encode", "fractions, blocks", "uint16, blocks", "uint16, encode", "int8, blocks",
        "int8, encode"])
def test_the_conversion_a_message_gives_makes_composed_and_fused_agree(img, call):
    _, message = outcome(lambda: call(img))
    converted = eval(hint(message), {"blockdct": blockdct, "np": np, "img": img})  # noqa: S307 - our own message
    assert converted.dtype == np.uint8 and converted.shape == img.shape
    assert outcome(lambda: blockdct.blocks(converted)) == (None, None), "the converted image passes as it is"
    composed = blockdct.quantise(blockdct.dct(blockdct.blocks(converted) - 128), Q)
    assert np.array_equal(blockdct.encode(converted, Q), composed)


@pytest.mark.parametrize("img", [UNIT, WIDE, SHIFTED], ids=["0..1", "uint16", "int8"])
def test_blocks_and_encode_give_one_conversion_of_an_image(img):
    said = [outcome(lambda: blockdct.blocks(img))[1], outcome(lambda: blockdct.encode(img, Q))[1]]
    assert hint(said[0]) == hint(said[1]), said


def test_the_channels_first_hint_gives_the_image():
    fixed = np.moveaxis(CHANNELS_FIRST, 0, -1)
    assert outcome(lambda: blockdct.encode(fixed, Q)) == (None, None)
    assert blockdct.encode(fixed, Q).shape == (3, 5, 3, 8, 8)
    assert np.array_equal(blockdct.encode(fixed, Q), blockdct.quantise(blockdct.dct(blockdct.blocks(fixed) - 128), Q))


def test_the_reshape_hint_gives_the_table():
    assert np.array_equal(np.reshape(ROW, (8, 8)), Q)
    assert np.array_equal(blockdct.idct(C, np.reshape(ROW, (8, 8))), blockdct.idct(C, Q))
