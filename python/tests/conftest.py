"""Shared pieces of the Python suite.

The suite runs against the installed package (make test-python installs the wheel into a
fresh virtual environment and runs it from the build tree). Two environment variables
name what it compares with; where one is not set, the tests that need it are skipped:

- BLOCKDCT_FIXTURE_DIR: the folder that the build's target python_fixtures writes, with
  the reference model's answers (reference/) and the Octave plug-ins' and helpers'
  results (octave/);
- BLOCKDCT_SOURCE_DIR: the project's root, for the documentation pages and VERSION.
"""

import os
import pathlib

import pytest


def _folder(variable, *parts):
    value = os.environ.get(variable)
    if not value:
        pytest.skip(f"{variable} is not set (make test-python sets it)")
    path = pathlib.Path(value, *parts)
    assert path.exists(), f"{variable} names {value}, which has no {pathlib.Path(*parts)}"
    return path


@pytest.fixture(scope="session")
def reference_dir():
    return _folder("BLOCKDCT_FIXTURE_DIR", "reference")


@pytest.fixture(scope="session")
def octave_dir():
    return _folder("BLOCKDCT_FIXTURE_DIR", "octave")


@pytest.fixture(scope="session")
def source_dir():
    return _folder("BLOCKDCT_SOURCE_DIR")
