"""The package's build backend: setuptools' own, which also asks for the tools that the
project's CMake build needs where the machine has none of its own, as wheels from the
package index: CMake 3.20 or later, and Ninja where there is no make. An isolated build
then installs them; a build without isolation checks that they are there."""

import re
import shutil
import subprocess

from setuptools import build_meta as _setuptools
from setuptools.build_meta import *  # noqa: F401,F403 (the backend's other hooks)

CMAKE_MINIMUM = (3, 20)


def _cmake_version():
    cmake = shutil.which("cmake")
    if not cmake:
        return None
    try:
        text = subprocess.run([cmake, "--version"], capture_output=True, text=True, check=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return None
    found = re.search(r"(\d+)\.(\d+)", text)
    return tuple(int(part) for part in found.groups()) if found else None


def _build_tools():
    tools = []
    version = _cmake_version()
    if version is None or version < CMAKE_MINIMUM:
        tools.append("cmake>=%d.%d" % CMAKE_MINIMUM)
    if not shutil.which("make") and not shutil.which("ninja"):
        tools.append("ninja")
    return tools


def get_requires_for_build_wheel(config_settings=None):
    return _setuptools.get_requires_for_build_wheel(config_settings) + _build_tools()


def get_requires_for_build_editable(config_settings=None):
    return _setuptools.get_requires_for_build_editable(config_settings) + _build_tools()
