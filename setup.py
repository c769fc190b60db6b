"""The Python package's build: the extension blockdct._ext is built by the project's own
CMake, which holds the transform library's source list and its instruction-set rule
(build_facts.mk), so that pip builds what every other build compiles. This folder is the
project's root, whether a checkout, a clone that pip made, or an unpacked sdist."""

import os
import pathlib
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext
from setuptools.command.egg_info import egg_info

ROOT = pathlib.Path(__file__).resolve().parent
VERSION = (ROOT / "VERSION").read_text().split()[0]
# Build trees go into the project's build folder, which .gitignore names, not beside the
# sources.
BUILD_BASE = ROOT / "build" / "python" / "setuptools"
BUILD_BASE.mkdir(parents=True, exist_ok=True)
NO_ISOLATION = (
    "pip and build install them into an isolated environment from the package index; "
    "without the index (pip install --no-build-isolation, python -m build --no-isolation) "
    "they must be installed where the build runs: on Debian 12, "
    "apt-get install --no-install-recommends python3-wheel python3-pybind11 pybind11-dev, "
    "and a venv made with "
    "/usr/bin/python3 -m venv --system-site-packages; elsewhere, pip install wheel pybind11"
)


def fail(message):
    sys.exit(f"blockdct: {message}")


def require_python_packages(*names):
    missing = []
    for name in names:
        try:
            __import__(name)
        except ImportError:
            missing.append(name)
    if missing:
        fail(f"building the package needs the Python package(s) {', '.join(missing)}, which "
             f"{sys.executable} does not have. {NO_ISOLATION}.")


# A wheel, an editable install and their metadata need the wheel package: setuptools' own
# error without it is "invalid command 'bdist_wheel'".
if {"bdist_wheel", "editable_wheel", "dist_info"} & set(sys.argv[1:]):
    require_python_packages("wheel")


class CMakeBuild(build_ext):
    """Configures the project with only the Python module on and builds that target."""

    def build_extension(self, ext):
        require_python_packages("pybind11")
        import pybind11

        cmake = shutil.which("cmake")
        if not cmake:
            fail("building the extension needs CMake 3.20 or later, and there is no cmake on PATH: "
                 "on Debian, apt-get install --no-install-recommends cmake; elsewhere, pip install cmake, "
                 "or let pip build in isolation, which installs it")
        module_dir = pathlib.Path(self.get_ext_fullpath(ext.name)).parent.resolve()
        tree = pathlib.Path(self.build_temp).resolve() / "cmake"
        configure = [
            cmake, "-S", str(ROOT), "-B", str(tree),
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
        if not (tree / "CMakeCache.txt").exists() and not shutil.which("make") and shutil.which("ninja"):
            configure += ["-G", "Ninja"]
        if subprocess.run(configure).returncode != 0:
            fail(f"CMake could not configure the extension (its messages are above; {tree}/CMakeFiles "
                 "holds its logs). It needs a C++17 compiler, such as g++ 8 or clang++ 7 or later, "
                 "and make or Ninja: on Debian, apt-get install --no-install-recommends g++ make; "
                 "or set CXX to the compiler. It also needs Python's headers (Debian: python3-dev).")
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(os.cpu_count() or 1)
        build = [cmake, "--build", str(tree), "--target", "blockdct_python", "-j", jobs]
        if subprocess.run(build).returncode != 0:
            fail("the compiler could not build the extension (its messages are above): it needs "
                 "C++17, which g++ 8 and clang++ 7 or later compile")
        built = module_dir / pathlib.Path(self.get_ext_fullpath(ext.name)).name
        if not built.is_file():
            fail(f"CMake did not write {built}")


# The build facts whose files the extension compiles: the library's sources and headers, the
# codec's and the extension's. The gateways for the MEX hosts and the host probe are not the
# package's, and stay out of its sdist.
PACKAGE_FACTS = ("LIBRARY_SOURCES", "CODEC_SOURCES", "PYTHON_SOURCES")


def source_folders():
    """The folders of the files that the package's build facts name, wherever the facts put
    them: the library's sources and headers, the codec's and the extension's."""
    folders = set()
    for line in (ROOT / "build_facts.mk").read_text().splitlines():
        name, assign, values = line.partition(":=")
        if not assign or line.lstrip().startswith("#") or name.strip() not in PACKAGE_FACTS:
            continue
        for value in values.split():
            folders.add(str(pathlib.PurePosixPath(value).parent))
    return sorted(f for f in folders if f != ".")


class EggInfo(egg_info):
    """The sdist's files: MANIFEST.in's, and the folders of the package's build facts."""

    def find_sources(self):
        super().find_sources()
        for folder in source_folders():
            self.filelist.graft(folder)
        self.filelist.exclude_pattern(r"(^|/)__pycache__/|\.(so|pyd|py[cod])$", is_regex=True)


setup(
    version=VERSION,
    ext_modules=[Extension("blockdct._ext", sources=[])],
    cmdclass={"build_ext": CMakeBuild, "egg_info": EggInfo},
    options={"build": {"build_base": str(BUILD_BASE)}, "egg_info": {"egg_base": str(BUILD_BASE)}},
    zip_safe=False,
)
