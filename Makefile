# The front door. Every target installs what it needs first, and only that, and builds in
# a tree of its own, so that no target reconfigures another's.
#   make build     the plug-ins and their help, in build/plugins
#   make demo      the demo in Octave, with make build's plug-ins; IMAGE=path/to/picture.png
#                  for a picture of yours
#   make test      every suite: the style checks, release, sanitizers (g++ and clang++), bounded
#                  fuzzing, threads, the portable kernel alone, the cross targets, Python, the
#                  install for C and C++ programs, the docs
#   make lint      the style checks: clang-format on the C++, flake8 on the Python
#   make avx512-emulated  the AVX-512 kernel's tests on an emulated processor (Bochs)
#   make test-install  libblockdct installed into a temporary prefix, and C, C++ and Python
#                  (ctypes) programs built or run against it
#   make cross     the library, the gateways and every C++ suite for i386, win64, arm64
#   make cross-wasm  the library as WebAssembly: the C++ suites under node, and the JavaScript
#                  package (build-wasm/web-package) with its tests in node
#   make scilab    the plug-ins for Scilab, in build-scilab/scilab
#   make python    the Python package, installed into build/python/venv, its sdist and wheel
#   make docs      the documentation site, build/docs/html, and its test in Chromium
#   make test-web  the teaching page (web/page) in headless Chromium, from a server and from
#                  disk, against the Python package; screenshots in build-wasm/screenshots
#   make dist      the Octave package, build/dist/blockdct-<version>.tar.gz
#   make bench     speed figures (and the codec round trip's peak memory)
#   make sanitize  the whole suite under ASan and UBSan, Octave included
#   make fuzz      the fuzz targets for longer: FUZZ_SECONDS each (600 by default)
# The gateways, and the rest of what every build compiles.
include build_facts.mk
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
FUZZ_SECONDS ?= 600
TEST_FUZZ_SECONDS ?= 30
CROSS_TARGETS ?= i386 win64 arm64
OCTAVE := octave-cli --norc --quiet --no-window-system --no-history
CTEST := ctest --output-on-failure -j $(JOBS)
DEPS := tools/install-deps.sh
QUIETLY := tools/quietly.sh
# Debian's Python, which sees Debian's NumPy; another python3 may come first on PATH.
PYTHON := /usr/bin/python3
PYBUILD := $(BUILD)/python
PYENV := env PIP_DISABLE_PIP_VERSION_CHECK=1 PYTHONDONTWRITEBYTECODE=1 CMAKE_BUILD_PARALLEL_LEVEL=$(JOBS)
# pytest, with a timeout for each test: one that hangs ends the run, printing every thread's
# stack, as ctest's timeout fails a test (cmake/TestTimeouts.cmake).
PYTEST := -m pytest -p no:cacheprovider -q -rs --timeout=600 --timeout-method=thread

# configure/compile TREE, FLAGS: the build's own output goes to TREE/*.log, shown on failure.
configure = $(QUIETLY) $(1)/configure.log cmake -S . -B $(1) -DBLOCKDCT_WERROR=ON $(2) $(CMAKE_FLAGS)
compile = $(QUIETLY) $(1)/compile.log cmake --build $(1) -j $(JOBS)
# suite TREE, FLAGS: configure and build TREE as above, then run its tests under ctest.
suite = $(call configure,$(1),$(2)) && $(call compile,$(1)) && echo "== $(1)" && cd $(1) && $(CTEST)
# The plug-ins alone, without test programs, benchmarks or the Scilab build.
plugins_only = -DBLOCKDCT_TESTS=OFF -DBLOCKDCT_BENCH=OFF -DBLOCKDCT_SCILAB=OFF

.PHONY: all build test test-intro lint test-release test-install avx512-emulated demo dist bench sanitize clang-checks threads \
        portable cross cross-wasm scilab python test-python docs test-web fuzz clean $(addprefix cross-,$(CROSS_TARGETS))

all: build

build:
	@$(DEPS) build
	@$(call configure,$(BUILD),$(plugins_only))
	@$(call compile,$(BUILD))
	@echo "Built $(addsuffix .mex,$(GATEWAYS)) in $(BUILD)/plugins: addpath('$(CURDIR)/$(BUILD)/plugins')"

# The release suite runs last, so that its summary closes the output.
test: test-intro lint portable threads clang-checks sanitize cross cross-wasm test-python test-install avx512-emulated docs test-web \
      test-release

test-intro:
	@echo "make test: the style checks, the portable-kernel, ThreadSanitizer, clang and g++"
	@echo "sanitizer suites, then i386, win64 (Wine), arm64 (qemu) and WebAssembly (node) with the"
	@echo "JavaScript package, the Python package and its suite, the library installed for C and C++"
	@echo "programs, the AVX-512 kernel on an emulated processor, the documentation site and the"
	@echo "teaching page in Chromium, then the release suite with Octave and Scilab. About 30 minutes"
	@echo "on 15 cores, longer on fewer, plus a few for the packages the first time."
	@$(DEPS) test cross python docs lint emulator wasm web

test-release:
	@$(DEPS) test
	@$(call suite,build-release,-DBLOCKDCT_TESTS=ON -DBLOCKDCT_BENCH=OFF -DBLOCKDCT_SCILAB=ON)

# The style checks, on every tracked file: clang-format (.clang-format) on the C++ and flake8
# (.flake8) on the Python; each finding names its file and line, and both run before the
# target fails. The version is pinned, as another formats some constructs differently. To
# format the C++ in place: git ls-files -z '*.cpp' '*.h' '*.cc' | xargs -0 clang-format-14 -i
CLANG_FORMAT := clang-format-14
lint:
	@$(DEPS) lint
	@git rev-parse --is-inside-work-tree >/dev/null
	@status=0; echo "== clang-format, on every tracked C++ file"; \
	  git ls-files -z -- '*.cpp' '*.h' '*.cc' | xargs -0 -r $(CLANG_FORMAT) --dry-run --Werror || status=1; \
	  echo "== flake8, on every tracked Python file"; \
	  git ls-files -z -- '*.py' '*.pyi' | xargs -0 -r $(PYTHON) -m flake8 || status=1; \
	  exit $$status

# The library for C and C++ programs: installed into a temporary prefix, a C program built
# with pkg-config and a C++ one with find_package against it on the worked examples, the
# exports and the SONAME, the C interface's bad calls, and its results against the Python
# package's (make python's) through ctypes.
test-install: python
	@$(DEPS) test
	@$(call configure,build-install,-DBLOCKDCT_OCTAVE=OFF -DBLOCKDCT_BENCH=OFF \
	  -DBLOCKDCT_INSTALL_TEST_PYTHON=$(CURDIR)/$(PYBUILD)/venv/bin/python)
	@$(QUIETLY) build-install/compile.log cmake --build build-install -j $(JOBS) \
	  --target blockdct_shared blockdct_static capi_tests worked_examples_fixture
	@echo "== build-install" && cd build-install && $(CTEST) -R '^(install|CInterface\..*)$$'

# The AVX-512 kernel's cases of the reference, codec and quantisation suites on an emulated
# processor (Bochs, with Debian's kernel for virtual machines fetched once into the tree),
# so that they run on a processor without AVX-512 too; a guest for each, side by side.
avx512-emulated:
	@$(DEPS) test emulator
	@$(call configure,build-avx512emu,-DBLOCKDCT_AVX512_EMULATOR=ON -DBLOCKDCT_OCTAVE=OFF -DBLOCKDCT_BENCH=OFF \
	  -DBLOCKDCT_SCILAB=OFF)
	@$(QUIETLY) build-avx512emu/compile.log cmake --build build-avx512emu -j $(JOBS) \
	  --target reference_tests_emulated codec_tests_emulated quantise_tests_emulated
	@echo "== build-avx512emu" && cd build-avx512emu && ctest --output-on-failure -j 4 -R '_avx512_emulated'

# ASan and UBSan with g++, the Octave tests in a host with the runtimes preloaded.
sanitize:
	@$(DEPS) test
	@$(call suite,build-sanitize,-DBLOCKDCT_SANITIZE=ON -DBLOCKDCT_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo)

# clang++ builds everything too, under ASan and UBSan, with the fuzz targets run briefly.
clang-checks:
	@$(DEPS) test
	@CC=clang CXX=clang++ $(call suite,build-clang,-DBLOCKDCT_SANITIZE=ON -DBLOCKDCT_FUZZ=ON -DBLOCKDCT_BENCH=OFF \
	  -DBLOCKDCT_OCTAVE_TESTS=OFF -DBLOCKDCT_FUZZ_SECONDS=$(TEST_FUZZ_SECONDS) -DCMAKE_BUILD_TYPE=RelWithDebInfo)

# Both transforms on several threads at once, under ThreadSanitizer (clang++); then the
# Python suite's thread tests under it, with the extension built by g++, whose runtime the
# interpreter preloads (python/CMakeLists.txt).
threads:
	@$(DEPS) test python
	@CC=clang CXX=clang++ $(call suite,build-tsan,-DBLOCKDCT_TSAN=ON -DBLOCKDCT_OCTAVE=OFF -DBLOCKDCT_BENCH=OFF \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo)
	@CXX=g++ $(call configure,build-tsan-python,-DBLOCKDCT_TSAN=ON -DBLOCKDCT_PYTHON=ON -DBLOCKDCT_OCTAVE=OFF \
	  -DBLOCKDCT_BENCH=OFF -DBLOCKDCT_SCILAB=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo)
	@$(QUIETLY) build-tsan-python/compile.log cmake --build build-tsan-python -j $(JOBS) --target python_package
	@echo "== build-tsan-python" && cd build-tsan-python && $(CTEST) -R '^python_threads$$'

# The build that has only the portable kernel.
portable:
	@$(DEPS) test
	@$(call suite,build-portable,-DBLOCKDCT_PORTABLE_ONLY=ON -DBLOCKDCT_OCTAVE=OFF -DBLOCKDCT_BENCH=OFF)

# Other machines: each target's toolchain is in cmake/toolchains, its tree in build-<target>.
cross: $(addprefix cross-,$(CROSS_TARGETS))

$(addprefix cross-,$(CROSS_TARGETS)): cross-%:
	@$(DEPS) cross
	@$(call suite,build-$*,-DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/toolchains/$*.cmake -DBLOCKDCT_OCTAVE=OFF)

# WebAssembly (emscripten, cmake/toolchains/wasm.cmake, which holds every fix of its quirks
# but this environment): every C++ suite under node, and the JavaScript package, in
# build-wasm/web-package, with its tests in node against the native build's results, which
# a native tree of the fixture writer alone (build-wasm-native) gives; TypeScript from npm,
# in the tree, checks the package's declarations.
WASM_ENV := env NODE_PATH=/usr/share/nodejs
cross-wasm:
	@$(DEPS) wasm test
	@$(call configure,build-wasm-native,-DBLOCKDCT_OCTAVE=OFF -DBLOCKDCT_BENCH=OFF)
	@$(QUIETLY) build-wasm-native/compile.log cmake --build build-wasm-native -j $(JOBS) \
	  --target web_fixture worked_examples_fixture
	@test -x build-wasm/tools/node_modules/.bin/tsc || (mkdir -p build-wasm/tools && cd build-wasm/tools && \
	  $(CURDIR)/$(QUIETLY) npm.log npm install --no-save --no-audit --no-fund typescript@5)
	@$(WASM_ENV) $(QUIETLY) build-wasm/configure.log emcmake cmake -S . -B build-wasm -DBLOCKDCT_WERROR=ON \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/toolchains/wasm.cmake -DBLOCKDCT_OCTAVE=OFF -DBLOCKDCT_BENCH=OFF \
	  -DBLOCKDCT_WEB_FIXTURES=$(CURDIR)/build-wasm-native/tests $(CMAKE_FLAGS)
	@$(WASM_ENV) $(call compile,build-wasm)
	@echo "== build-wasm" && cd build-wasm && $(WASM_ENV) $(CTEST)

scilab:
	@$(DEPS) scilab
	@$(call configure,build-scilab,-DBLOCKDCT_TESTS=OFF -DBLOCKDCT_BENCH=OFF -DBLOCKDCT_OCTAVE=OFF -DBLOCKDCT_SCILAB=ON)
	@$(call compile,build-scilab)
	@echo "Built build-scilab/scilab/libblockdct.so: exec('$(CURDIR)/build-scilab/scilab/loader.sce', -1)"

# The Python package, built by pip from the repository's root through the project's CMake,
# into a virtual environment that sees Debian's NumPy and pybind11, and its sdist and wheel
# (the wheel built from the sdist), built the same way.
python:
	@$(DEPS) python
	@test -x $(PYBUILD)/venv/bin/python || $(PYTHON) -m venv --system-site-packages $(PYBUILD)/venv
	@$(QUIETLY) $(PYBUILD)/install.log $(PYENV) $(PYBUILD)/venv/bin/python -m pip install --no-index \
	  --no-build-isolation --no-deps --force-reinstall .
	@rm -rf $(PYBUILD)/dist
	@$(QUIETLY) $(PYBUILD)/dist.log $(PYENV) $(PYBUILD)/venv/bin/python -m build --no-isolation \
	  --outdir $(PYBUILD)/dist .
	@echo "Installed blockdct into $(PYBUILD)/venv, its sdist and wheel into $(PYBUILD)/dist:"
	@echo "  . $(PYBUILD)/venv/bin/activate && python -c 'import blockdct; help(blockdct)'"

# The Python suite, on the sdist installed from an empty folder elsewhere into a fresh
# environment, against the reference model's answers and the Octave plug-ins' results that
# build-python/python-fixture holds; then the other ways in (the root, a git URL, an
# editable install, the install page's commands) and the failures that name their fix.
test-python: python
	@$(DEPS) test
	@$(call configure,build-python,-DBLOCKDCT_PYTHON=ON -DBLOCKDCT_TESTS=ON -DBLOCKDCT_BENCH=OFF -DBLOCKDCT_SCILAB=OFF)
	@$(QUIETLY) build-python/fixtures.log cmake --build build-python -j $(JOBS) --target python_fixtures
	@tmp=$$(mktemp -d) && trap 'rm -rf "$$tmp"' EXIT && cp $(PYBUILD)/dist/blockdct-*.tar.gz "$$tmp" && \
	  $(PYTHON) -m venv --system-site-packages "$$tmp/venv" && \
	  (cd "$$tmp" && $(CURDIR)/$(QUIETLY) $(CURDIR)/$(PYBUILD)/sdist-install.log env -u BLOCKDCT_SOURCE_DIR $(PYENV) \
	    venv/bin/python -m pip install --no-index --no-build-isolation blockdct-*.tar.gz) && \
	  echo "== the Python suite, on the sdist installed into a fresh environment in $$tmp" && \
	  cd "$$tmp" && $(PYENV) BLOCKDCT_FIXTURE_DIR=$(CURDIR)/build-python/python-fixture BLOCKDCT_SOURCE_DIR=$(CURDIR) \
	    venv/bin/python $(PYTEST) $(CURDIR)/python/tests
	@echo "== the Python package's other ways in, and its failures"
	@cd $(PYBUILD) && $(PYENV) BLOCKDCT_SOURCE_DIR=$(CURDIR) \
	  $(PYTHON) $(PYTEST) $(CURDIR)/tests/python_install

# The documentation site, from docs/, with Sphinx: warnings are errors. Its test opens the
# built pages in headless Chromium, and checks every path and target the docs name.
docs: python
	@$(DEPS) docs
	@rm -rf $(BUILD)/docs
	@$(QUIETLY) $(BUILD)/docs.log $(PYENV) $(PYBUILD)/venv/bin/python -m sphinx -W --keep-going -n -q \
	  -b html -d $(BUILD)/docs/doctrees docs $(BUILD)/docs/html
	@echo "Built $(BUILD)/docs/html/index.html"
	@cd $(BUILD) && $(PYENV) BLOCKDCT_SOURCE_DIR=$(CURDIR) BLOCKDCT_SITE=$(CURDIR)/$(BUILD)/docs/html \
	  $(CURDIR)/$(PYBUILD)/venv/bin/python $(PYTEST) $(CURDIR)/tests/docs

# The teaching page in headless Chromium (tests/web/page_test.js): cross-wasm's package with
# the page beside it, from a local server and from disk, checked against make python's
# package on the page's own picture; puppeteer-core from tests/web's lock, installed into the
# tree once per lock. Screenshots at a laptop's and a phone's size in build-wasm/screenshots.
WEB_SITE := build-wasm/page-site
WEB_NPM := build-wasm/web-test
test-web: cross-wasm python
	@$(DEPS) web
	@rm -rf $(WEB_SITE) && cp -r build-wasm/web-package $(WEB_SITE) && cp -r web/page $(WEB_SITE)/page
	@cmp -s tests/web/package-lock.json $(WEB_NPM)/installed.lock || \
	  (rm -rf $(WEB_NPM) && mkdir -p $(WEB_NPM) && cp tests/web/package.json tests/web/package-lock.json $(WEB_NPM) && \
	   $(QUIETLY) $(WEB_NPM)/npm.log npm ci --prefix $(WEB_NPM) --ignore-scripts --no-audit --no-fund && \
	   cp tests/web/package-lock.json $(WEB_NPM)/installed.lock)
	@echo "== the teaching page in headless Chromium"
	@NODE_PATH=$(CURDIR)/$(WEB_NPM)/node_modules timeout 900 node tests/web/page_test.js $(WEB_SITE) \
	  $(PYBUILD)/venv/bin/python build-wasm/screenshots

# The fuzz targets alone, in a clang tree of their own; the runs and corpus sizes close it.
fuzz:
	@$(DEPS) test
	@CC=clang CXX=clang++ $(call configure,build-fuzz,-DBLOCKDCT_SANITIZE=ON -DBLOCKDCT_FUZZ=ON -DBLOCKDCT_BENCH=OFF \
	  -DBLOCKDCT_OCTAVE=OFF -DBLOCKDCT_FUZZ_SECONDS=$(FUZZ_SECONDS) -DCMAKE_BUILD_TYPE=RelWithDebInfo)
	@$(QUIETLY) build-fuzz/compile.log cmake --build build-fuzz -j $(JOBS) --target fuzz_transforms fuzz_codec fuzz_gateways fuzz_gateways_int
	@cd build-fuzz && $(CTEST) -R '^fuzz_'
	@cat build-fuzz/tests/fuzz/corpus/*.summary

IMAGE ?=
demo: build
	@$(DEPS) demo
	@BLOCKDCT_IMAGE="$(IMAGE)" $(OCTAVE) --eval "addpath('$(CURDIR)/$(BUILD)/plugins', '$(CURDIR)/toolbox'); \
	  blockdct_demo(getenv('BLOCKDCT_IMAGE'), '$(BUILD)/demo/blockdct_demo.png')"

dist:
	@$(DEPS) build
	tools/make-dist.sh $(CURDIR)/$(BUILD)/dist

# Speed figures: the library's kernels, whole images through the host, then Python's.
bench: python
	@$(DEPS) bench
	@$(call configure,build-bench,-DBLOCKDCT_TESTS=OFF -DBLOCKDCT_BENCH=ON -DBLOCKDCT_SCILAB=OFF)
	@$(call compile,build-bench)
	build-bench/bench/transform_bench --benchmark_color=false
	$(OCTAVE) --eval "addpath('$(CURDIR)/build-bench/plugins', '$(CURDIR)/build-bench/bench', '$(CURDIR)/bench'); \
	  run('$(CURDIR)/bench/host_bench.m')"
	$(OCTAVE) --eval "addpath('$(CURDIR)/build-bench/plugins', '$(CURDIR)/toolbox', '$(CURDIR)/bench'); \
	  run('$(CURDIR)/bench/codec_bench.m')"
	$(PYBUILD)/venv/bin/python bench/python_bench.py

clean:
	rm -rf $(BUILD) build-*/
