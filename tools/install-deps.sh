#!/usr/bin/env bash
# install-deps.sh GROUP...: installs the Debian packages that each named group needs,
# where they are missing, with sudo when not root.
#   build   the plug-ins: CMake, g++, Octave and its headers
#   demo    build, and headless plotting for the demo's pictures
#   test    demo, and the test tools: clang with its fuzzer runtime, GoogleTest, pkg-config
#           for the C program built against the installed library, and the Octave packages
#           that users often have beside ours
#   cross   the i386, win64 and arm64 compilers, and Wine and qemu to run what they build
#   bench   build, and Google Benchmark
#   scilab  build, and Scilab with its MEX headers
#   python  the Python package: its headers, NumPy, pybind11, pip, venv, build, wheel, pytest
#           with its timeout plugin, mypy, Dask and Dask distributed, and pypng for the
#           dataset example's PNG files
#   docs    python, and the documentation site: Sphinx, MyST, numpydoc, Doxygen and Breathe for
#           the C and C++ API reference, and Chromium to show it
#   emulator  Bochs, to run the AVX-512 kernel's tests on an emulated processor, and what
#           its guest is made with
#   lint    the style checks: clang-format 14 and flake8, and git for the files they check
#   web     the teaching page's browser test: node and npm (for puppeteer-core), and Chromium
#   wasm    the WebAssembly build: Debian's emscripten, CMake, and node (with its npm) to run
#           what it builds and to pack the JavaScript package
set -euo pipefail

build=(cmake g++ make octave octave-dev)
demo=("${build[@]}" gnuplot-nox fonts-freefont-otf)
scilab=("${build[@]}" scilab-cli scilab-include)
test=("${demo[@]}" "${scilab[@]}" clang libclang-rt-dev libgtest-dev googletest pkgconf
      octave-image octave-signal octave-parallel octave-control octave-struct)
# g++-12-multilib, not g++-multilib: the latter conflicts with the aarch64 cross
# compiler (see cmake/toolchains/i386.cmake).
cross=(googletest g++-12-multilib g++-mingw-w64-x86-64-posix g++-aarch64-linux-gnu
       wine wine64 qemu-user-static)
bench=("${build[@]}" libbenchmark-dev)
python=(cmake g++ make python3-dev python3-numpy python3-pybind11 pybind11-dev python3-pip python3-venv
        python3-build python3-wheel python3-setuptools python3-pytest python3-pytest-timeout python3-dask python3-distributed
        python3-png python3-mypy git)
docs=("${python[@]}" python3-sphinx python3-myst-parser python3-numpydoc doxygen python3-breathe chromium)
lint=(git clang-format-14 python3-flake8)
wasm=(cmake make emscripten nodejs)
# Debian's npm, where npm is not there already: a nodejs that bundles its own conflicts with it.
web=(nodejs chromium)
command -v npm >/dev/null || web+=(npm)
emulator=(bochs bochs-term bochsbios vgabios isolinux syslinux-common xorriso cpio gcc)

wanted=()
for group in "$@"; do
  case "$group" in
    build) wanted+=("${build[@]}") ;;
    demo) wanted+=("${demo[@]}") ;;
    test) wanted+=("${test[@]}") ;;
    cross) wanted+=("${cross[@]}") ;;
    bench) wanted+=("${bench[@]}") ;;
    scilab) wanted+=("${scilab[@]}") ;;
    python) wanted+=("${python[@]}") ;;
    docs) wanted+=("${docs[@]}") ;;
    lint) wanted+=("${lint[@]}") ;;
    emulator) wanted+=("${emulator[@]}") ;;
    wasm) wanted+=("${wasm[@]}") ;;
    web) wanted+=("${web[@]}") ;;
    *) echo "install-deps.sh: no group '$group'" >&2; exit 2 ;;
  esac
done

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q '^install ok installed$'; }
need=()
for p in "${wanted[@]}"; do
  installed "$p" || [[ " ${need[*]-} " == *" $p "* ]] || need+=("$p")
done
[ ${#need[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${need[*]}"
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -q >/dev/null
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${need[@]}" >/dev/null
