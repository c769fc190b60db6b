"""What several test files use: reading the fixtures' blocks and comparing bits."""

import numpy as np


def library_blocks(values):
    """Blocks stored as the library stores them (column-major, 64 values each) as an
    (N, 8, 8) array with a[n, r, c] in row r, column c."""
    return np.ascontiguousarray(values.reshape(-1, 8, 8).transpose(0, 2, 1))


def first_difference(got, expected):
    """The index of the first block of two (..., 8, 8) arrays whose bits differ, or None."""
    g = np.ascontiguousarray(got, dtype=np.float64).reshape(-1, 64).view(np.uint64)
    e = np.ascontiguousarray(expected, dtype=np.float64).reshape(-1, 64).view(np.uint64)
    bad = np.flatnonzero((g != e).any(axis=1))
    return int(bad[0]) if bad.size else None


def same_bits(got, expected):
    """Same shape and the same bits in every element (so -0.0 is not 0.0, and NaN is NaN)."""
    g = np.ascontiguousarray(got, dtype=np.float64).view(np.uint64)
    e = np.ascontiguousarray(expected, dtype=np.float64).view(np.uint64)
    return got.shape == expected.shape and np.array_equal(g, e)
