"""The package's build: the extension is built by the project's CMake, which holds the
transform library's source list and its AVX2 rule, from the project root above python/.
BLOCKDCT_SOURCE_DIR names the root when this folder has been copied elsewhere."""

import os
import pathlib
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext
from setuptools.command.build_py import build_py

HERE = pathlib.Path(__file__).resolve().parent


def project_root():
    root = pathlib.Path(os.environ.get("BLOCKDCT_SOURCE_DIR", HERE.parent)).resolve()
    if not ((root / "CMakeLists.txt").is_file() and (root / "transform" / "block_transform.h").is_file()):
        raise RuntimeError(
            f"blockdct: {root} is not the project's root (CMakeLists.txt, transform/); "
            "set BLOCKDCT_SOURCE_DIR to it"
        )
    return root


ROOT = project_root()
VERSION = (ROOT / "VERSION").read_text().split()[0]


class CMakeBuild(build_ext):
    """Configures the project with only the Python module on and builds that target."""

    def build_extension(self, ext):
        import pybind11

        module_dir = pathlib.Path(self.get_ext_fullpath(ext.name)).parent.resolve()
        tree = pathlib.Path(self.build_temp).resolve() / "cmake"
        configure = [
            "cmake", "-S", str(ROOT), "-B", str(tree),
            "-DCMAKE_BUILD_TYPE=Release",
            "-DBLOCKDCT_PYTHON=ON",
            "-DBLOCKDCT_OCTAVE=OFF",
            "-DBLOCKDCT_SCILAB=OFF",
            "-DBLOCKDCT_TESTS=OFF",
            "-DBLOCKDCT_BENCH=OFF",
            f"-DPython_EXECUTABLE={sys.executable}",
            f"-Dpybind11_DIR={pybind11.get_cmake_dir()}",
            f"-DBLOCKDCT_PYTHON_MODULE_DIR={module_dir}",
        ]
        jobs = str(os.cpu_count() or 1)
        subprocess.run(configure, check=True)
        subprocess.run(["cmake", "--build", str(tree), "--target", "blockdct_python", "-j", jobs], check=True)
        built = module_dir / pathlib.Path(self.get_ext_fullpath(ext.name)).name
        if not built.is_file():
            raise RuntimeError(f"blockdct: CMake did not write {built}")


class BuildPy(build_py):
    """Writes the version, from the project's VERSION file, into the built package."""

    def run(self):
        super().run()
        target = pathlib.Path(self.build_lib) / "blockdct" / "_version.py"
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_text(f'__version__ = "{VERSION}"\n')


# Build trees go into the project's build folder, not beside the sources.
BUILD_BASE = ROOT / "build" / "python" / "setuptools"

setup(
    version=VERSION,
    ext_modules=[Extension("blockdct._ext", sources=[])],
    cmdclass={"build_ext": CMakeBuild, "build_py": BuildPy},
    options={"build": {"build_base": str(BUILD_BASE)}, "egg_info": {"egg_base": str(BUILD_BASE)}},
    zip_safe=False,
)
