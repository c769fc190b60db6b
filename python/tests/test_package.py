"""The installed package: its version is the project's, it is imported from where it was
installed (not from the source tree), and it carries its type information, which mypy reads."""

import os
import pathlib
import re
import subprocess
import sys

import blockdct


def test_version_and_location(source_dir):
    assert blockdct.__version__ == (source_dir / "VERSION").read_text().split()[0]
    installed = pathlib.Path(blockdct.__file__).resolve().parent
    assert not installed.is_relative_to((source_dir / "python").resolve()), f"imported from {installed}"
    assert {"py.typed", "__init__.pyi"} <= {p.name for p in installed.iterdir()}


# What mypy --strict sees of the package's calls: their types, none of them Any.
TYPED = '''
import numpy as np
from dask.array.core import Array
import blockdct
import blockdct.dask


def calls(img: Array, plain: "np.ndarray[Any, np.dtype[np.uint8]]") -> None:
    q = blockdct.table(75)
    c = blockdct.dask.encode(img, q)
    reveal_type(c)
    reveal_type(blockdct.dask.decode(c, q, (16, 16)))
    reveal_type(blockdct.dask.dct(c))
    reveal_type(blockdct.dask.idct(c, q))
    reveal_type(blockdct.dask.UNKNOWN_CHUNKS)
    reveal_type(blockdct.encode(plain, q))
'''
REVEALED = ["dask.array.core.Array"] * 4 + ["builtins.str", "numpy.ndarray[Any, numpy.dtype[numpy.signedinteger[numpy._typing._16Bit]]]"]


def test_mypy_strict_sees_every_calls_types(tmp_path):
    (tmp_path / "calls.py").write_text("from typing import Any\n" + TYPED)
    env = dict(os.environ)
    folder = pathlib.Path(blockdct.__file__).resolve().parents[1]
    if "site-packages" not in folder.parts and "dist-packages" not in folder.parts:
        env["MYPYPATH"] = str(folder)  # a package found through PYTHONPATH, which mypy does not read
    done = subprocess.run([sys.executable, "-m", "mypy", "--strict", "--no-color-output", "--cache-dir",
                           str(tmp_path / "cache"), "calls.py"], cwd=tmp_path, env=env, capture_output=True, text=True)
    revealed = re.findall(r'Revealed type is "(.*)"', done.stdout)
    assert revealed == REVEALED, done.stdout + done.stderr
    assert done.returncode == 0 and "Success" in done.stdout, done.stdout + done.stderr
