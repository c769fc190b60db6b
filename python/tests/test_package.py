"""The installed package: its version is the project's, it is imported from where it was
installed (not from the source tree), and it carries its type information."""

import pathlib

import blockdct


def test_version_and_location(source_dir):
    assert blockdct.__version__ == (source_dir / "VERSION").read_text().split()[0]
    installed = pathlib.Path(blockdct.__file__).resolve().parent
    assert not installed.is_relative_to((source_dir / "python").resolve()), f"imported from {installed}"
    assert {"py.typed", "__init__.pyi"} <= {p.name for p in installed.iterdir()}
