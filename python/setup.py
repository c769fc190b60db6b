"""The package is built from the repository's root, not from this folder: this file only
says so, to whoever points pip or build here."""

import sys

sys.exit(
    "blockdct: the package is built from the repository's root, one folder up, where "
    "pyproject.toml is: pip install --no-build-isolation . there (or make python); "
    "see docs/install.md"
)
