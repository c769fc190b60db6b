"""The Python package's ways in, each from a copy of the source tree in a temporary folder:
the install page's commands as written, a git URL and an editable install, which give the
same package as the wheel that make python builds; and the failures that name their fix.

Run by make test-python with Debian's /usr/bin/python3, from make python's folder (build/python,
or BUILD's): its dist/ holds make python's sdist and wheel, and venv/ its environment;
BLOCKDCT_SOURCE_DIR names the project's root."""

import os
import pathlib
import re
import shutil
import subprocess
import tarfile
import zipfile

import pytest

ROOT = pathlib.Path(os.environ.get("BLOCKDCT_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))
VERSION = (ROOT / "VERSION").read_text().split()[0]
PYTHON = "/usr/bin/python3"
# make python's sdist and wheel, and the environment it installed the package into: beside
# the folder the suite runs from, as make test-python runs it, or in the root's build/python.
MADE = pathlib.Path("dist").resolve().parent if pathlib.Path("dist").is_dir() else ROOT / "build" / "python"
DIST = MADE / "dist"
# Nothing of the caller's build settings reaches the builds under test.
ENV = {k: v for k, v in os.environ.items() if not k.startswith(("BLOCKDCT_", "PYTHON", "PIP_", "VIRTUAL_ENV"))}
ENV.update(PIP_DISABLE_PIP_VERSION_CHECK="1", PIP_NO_INDEX="1", PYTHONDONTWRITEBYTECODE="1")


def run(command, cwd, env=None, check=True):
    """Runs COMMAND (a list, or a string for bash); its output is shown when it fails."""
    shell = isinstance(command, str)
    done = subprocess.run(["bash", "-e", "-c", command] if shell else command, cwd=cwd,
                          env=dict(ENV, **(env or {})), capture_output=True, text=True)
    if check and done.returncode != 0:
        pytest.fail(f"{command} failed in {cwd}:\n{done.stdout[-4000:]}\n{done.stderr[-4000:]}")
    return done


def make_venv(path, system_site_packages=True):
    run([PYTHON, "-m", "venv", *(["--system-site-packages"] if system_site_packages else []), str(path)], path.parent)
    return path / "bin" / "python"


def package_files(venv_python):
    """The installed package's files, as its RECORD lists them, and its metadata."""
    code = ("import importlib.metadata as m; d = m.distribution('blockdct'); "
            "print('\\n'.join(sorted(str(f) for f in d.files if f.parts[0] == 'blockdct' and '__pycache__' not in f.parts))); "
            "print(d.read_text('METADATA'))")
    return run([str(venv_python), "-c", code], "/").stdout


def wheel_files():
    """The same, for the wheel that make python built from the sdist."""
    wheels = sorted(DIST.glob("blockdct-*.whl"))
    assert wheels, f"make python builds the wheel into {DIST}"
    with zipfile.ZipFile(wheels[-1]) as wheel:
        names = sorted(n for n in wheel.namelist() if n.startswith("blockdct/"))
        metadata = wheel.read(f"blockdct-{VERSION}.dist-info/METADATA").decode()
    return "\n".join(names) + "\n" + metadata + "\n"


def check_import(venv_python, where):
    """blockdct imports from a folder that is not the source tree, at the right version."""
    code = "import blockdct; print(blockdct.__version__); print(blockdct.__file__); print(blockdct.dct([[128] * 8] * 8)[0, 0])"
    version, location, dc = run([str(venv_python), "-c", code], where).stdout.split()
    assert (version, dc) == (VERSION, "8192.0"), f"version {version}, DC {dc}"
    return pathlib.Path(location)


@pytest.fixture(scope="session")
def snapshot(tmp_path_factory):
    """The source tree as it stands (tracked and new files, not ignored ones), committed
    to a repository of its own, so that git URLs and git status work on it."""
    tree = tmp_path_factory.mktemp("blockdct") / "src"
    listed = run(["git", "ls-files", "-z", "--cached", "--others", "--exclude-standard"], ROOT).stdout
    for name in filter(None, listed.split("\0")):
        source = ROOT / name
        if source.is_file():
            (tree / name).parent.mkdir(parents=True, exist_ok=True)
            shutil.copy2(source, tree / name)
    git = ["git", "-c", "user.name=blockdct tests", "-c", "user.email=tests@blockdct.invalid"]
    run(["git", "init", "-q"], tree)
    run(["git", "add", "-A"], tree)
    run(git + ["commit", "-q", "-m", "snapshot"], tree)
    return tree


def git_status(tree):
    return run(["git", "status", "--porcelain"], tree).stdout


def install_page_blocks():
    """The install page's shell blocks, by the name of their marker."""
    text = (ROOT / "docs" / "install.md").read_text()
    return dict(re.findall(r"<!-- install: ([^>]*?) -->\n```sh\n(.*?)```", text, re.S))


def test_the_install_page_works_as_written(snapshot, tmp_path):
    blocks = install_page_blocks()
    assert set(blocks) == {"Debian", "routes", "make python", "not run here, it needs the package index"}
    # Each block from the repository's root, in one shell, as a user types them in turn.
    script = "".join(f'cd "{snapshot}"\n{blocks[name]}' for name in ["Debian", "routes", "make python"])
    done = run(script, snapshot, env={"HOME": str(tmp_path), "JOBS": "4"})
    assert VERSION in done.stdout.splitlines(), "the Debian block prints the version"
    assert "Help on package blockdct" in done.stdout
    venv = tmp_path / "venvs" / "blockdct" / "bin" / "python"
    assert check_import(venv, tmp_path).is_relative_to(tmp_path / "venvs"), "the sdist's install is imported"
    assert package_files(venv) == wheel_files(), "the sdist installs what make python's wheel holds"
    assert git_status(snapshot) == "", "the builds leave nothing in the tree that .gitignore does not name"


def test_a_git_url_gives_the_same_package(snapshot, tmp_path):
    venv = make_venv(tmp_path / "venv")
    run([str(venv), "-m", "pip", "install", "--no-build-isolation", f"git+file://{snapshot}"], tmp_path)
    assert check_import(venv, tmp_path).is_relative_to(tmp_path), "imported from the environment"
    assert package_files(venv) == wheel_files()


def test_an_editable_install_imports_from_anywhere(snapshot, tmp_path):
    venv = make_venv(tmp_path / "venv")
    run([str(venv), "-m", "pip", "install", "--no-build-isolation", "-e", "."], snapshot)
    for where in [tmp_path, snapshot, snapshot / "python" / "tests"]:
        assert check_import(venv, where) == snapshot / "python" / "blockdct" / "__init__.py", where
    assert git_status(snapshot) == "", "the built extension is one that .gitignore names"
    run(["git", "clean", "-fdXq"], snapshot)


@pytest.fixture(scope="session")
def unpacked_wheel(tmp_path_factory):
    folder = tmp_path_factory.mktemp("wheel")
    with zipfile.ZipFile(sorted(DIST.glob("blockdct-*.whl"))[-1]) as wheel:
        wheel.extractall(folder)
    return folder


def without(tool, folder):
    """A PATH that has the usual tools but TOOL."""
    folder.mkdir()
    for name in ["bash", "env", "git", "make", "g++", "c++", "cc", "gcc", "ld", "as", "python3", "cmake"]:
        found = shutil.which(name)
        if found and name != tool:
            (folder / name).symlink_to(found)
    return str(folder)


# Each case: what is missing, how the test makes it so (a plain environment, a setting),
# the command, and the words of the message that names the fix.
FAILURES = [
    ("wheel, in a plain environment", "plain", "pip install .", None, "needs the Python package(s) wheel"),
    ("CMake", "system", "pip install .", {"PATH": "no-cmake"}, "needs CMake 3.20 or later"),
    ("a C++ compiler", "system", "pip install .", {"CXX": "/nonexistent/c++"}, "It needs a C++17 compiler"),
    ("NumPy, in a plain environment", "plain", "import", {"PYTHONPATH": "wheel"}, "blockdct needs NumPy"),
    ("the built extension, from python/", "debian", "import", None, "extension module _ext is not built in"),
    ("a project in python/", "system", "pip install python/", None, "built from the repository's root"),
]


@pytest.mark.parametrize("missing, python, command, env, message", FAILURES, ids=[f[0] for f in FAILURES])
def test_failures_name_the_fix(snapshot, tmp_path, unpacked_wheel, missing, python, command, env, message):
    env = dict(env or {})
    if env.get("PATH") == "no-cmake":
        env["PATH"] = without("cmake", tmp_path / "bin")
    if env.get("PYTHONPATH") == "wheel":
        env["PYTHONPATH"] = str(unpacked_wheel)
    interpreter = PYTHON if python == "debian" else str(make_venv(tmp_path / "venv", python == "system"))
    if command == "import":
        done = run([interpreter, "-c", "import blockdct"], snapshot / "python", env, check=False)
    else:
        folder = command.split()[-1]
        done = run([interpreter, "-m", "pip", "install", "--no-build-isolation", "--no-deps", folder], snapshot, env,
                   check=False)
    assert done.returncode != 0, f"without {missing}, {command} succeeded"
    assert message in done.stdout + done.stderr, f"without {missing}:\n{done.stdout[-3000:]}\n{done.stderr[-3000:]}"
    run(["git", "clean", "-fdXq"], snapshot)


def sdist_names():
    sdists = sorted(DIST.glob("blockdct-*.tar.gz"))
    assert sdists, f"make python builds the sdist into {DIST}"
    with tarfile.open(sdists[-1]) as sdist:
        return sdists[-1], {n.split("/", 1)[1] for n in sdist.getnames() if "/" in n and sdist.getmember(n).isfile()}


# Every file of the sdist, by pattern: what the Python package's build reads, its tests, the
# pages and the example they read, and the metadata that setuptools writes. No MEX gateway,
# Octave file, fixture or build tree.
SDIST = [
    r"(CMakeLists\.txt|build_facts\.mk|VERSION|COPYING|README\.md|pyproject\.toml|setup\.py|setup\.cfg|MANIFEST\.in|PKG-INFO)",
    r"blockdct\.egg-info/[A-Za-z_.]+", r"cmake/\w+\.cmake", r"bench/CMakeLists\.txt", r"transform/(\w+\.(h|cpp)|CMakeLists\.txt)",
    r"messages/\w+\.(h|def)", r"capi/(CMakeLists\.txt|\w+\.(h|cpp|cmake)|[\w.]+\.in)",
    r"python/CMakeLists\.txt", r"python/src/\w+\.(h|cpp)", r"python/blockdct/(\w+\.pyi?|py\.typed)",
    r"python/backend/\w+\.py", r"python/tests/\w+\.py", r"docs/(python|dask)\.md", r"examples/coefficient_stats\.py",
]


def test_the_sdist_holds_the_build_and_no_fixtures():
    _, names = sdist_names()
    facts = (ROOT / "build_facts.mk").read_text()
    named = {v for line in facts.splitlines() if ":=" in line and not line.startswith("#")
             and line.split(":=")[0].strip() in ("LIBRARY_SOURCES", "CODEC_SOURCES", "PYTHON_SOURCES")
             for v in line.split(":=", 1)[1].split()}
    headers = {str(p.relative_to(ROOT)) for pattern in ("transform/*.h", "messages/*.h", "messages/*.def")
               for p in ROOT.glob(pattern)}
    tests = {str(p.relative_to(ROOT)) for p in (ROOT / "python" / "tests").glob("*.py")}
    wanted = named | headers | tests | {"CMakeLists.txt", "VERSION", "COPYING", "build_facts.mk", "pyproject.toml",
                                        "setup.py", "python/CMakeLists.txt", "cmake/BuildFacts.cmake", "docs/python.md",
                                        "docs/dask.md", "examples/coefficient_stats.py", "python/blockdct/py.typed"}
    assert wanted - names == set(), f"the sdist lacks {sorted(wanted - names)}"
    unwanted = sorted(n for n in names if not any(re.fullmatch(pattern, n) for pattern in SDIST))
    assert unwanted == [], f"the sdist holds {unwanted}"


def test_the_suite_collects_on_the_unpacked_sdist(tmp_path):
    """pytest finds every test of the unpacked sdist's python/tests and imports each module,
    with the package that make python installed, and nothing of the checkout at hand."""
    sdist, _ = sdist_names()
    with tarfile.open(sdist) as archive:
        archive.extractall(tmp_path)
    tests = next(tmp_path.glob("blockdct-*")) / "python" / "tests"
    venv = MADE / "venv" / "bin" / "python"
    assert venv.exists(), f"make python installs the package into {venv.parent.parent}"
    done = run([str(venv), "-m", "pytest", "-p", "no:cacheprovider", "--collect-only", "-q", "."], tests, check=False)
    assert done.returncode == 0, done.stdout[-4000:] + done.stderr[-4000:]
    collected = re.search(r"(\d+) tests? collected", done.stdout)
    assert collected and int(collected.group(1)) > 100, done.stdout[-2000:]
    modules = {pathlib.Path(line.split("::")[0]).name for line in done.stdout.splitlines() if "::" in line}
    assert modules == {p.name for p in tests.glob("test_*.py")}, sorted(modules)


@pytest.mark.parametrize("page", ["README.md", "docs/python.md"])
def test_other_pages_install_as_the_install_page_does(page):
    """The README and the Python page repeat the install page's commands, which the test
    above runs: every line of their venv blocks is one of those."""
    tested = {line for name, block in install_page_blocks().items() if not name.startswith("not run")
              for line in block.splitlines()}
    blocks = [b for b in re.findall(r"```sh\n(.*?)```", (ROOT / page).read_text(), re.S) if "venv" in b]
    assert blocks, f"{page} shows how to install"
    for block in blocks:
        for line in block.splitlines():
            assert line in tested, f"{page}: {line!r} is not a command of the install page"
