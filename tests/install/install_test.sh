#!/usr/bin/env bash
# install_test.sh BUILD SOURCE LIBDIR FIXTURE PYTHON SIZE_T: installs the tree BUILD into a
# temporary prefix and checks what a C or C++ program gets from it:
#   - the prefix holds the public headers, the two libraries, the CMake package and
#     blockdct.pc, and nothing else;
#   - the shared library's SONAME carries the major version, and it exports the public API
#     alone (nm -D);
#   - a C++ program outside the tree, built with find_package(blockdct), and a C program
#     built with pkg-config alone, each pass the worked examples that the program FIXTURE
#     writes;
#   - the C interface, through Python's ctypes (examples/c_interface.py, which runs too),
#     gives the Python package's results bit for bit, with PYTHON, which imports blockdct.
# SIZE_T is how nm spells std::size_t there (unsigned long, unsigned int). CC and CXX name the
# compilers. Every failure names what it checked.
set -uo pipefail
build=$1 source=$2 libdir=$3 fixture=$4 python=$5 size_t=$6
here=$source/tests/install
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix
failures=0
check() { if [ "$1" = 0 ]; then echo "ok: $2"; else echo "FAILED: $2"; failures=$((failures + 1)); fi; }
# quietly LOG COMMAND...: runs COMMAND with its output in LOG, shown when it fails.
quietly() { local log=$1; shift; "$@" > "$log" 2>&1 || { cat "$log"; return 1; }; }

quietly "$tmp/install.log" cmake --install "$build" --prefix "$prefix"
check $? "cmake --install into $prefix"

version=$(head -n 1 "$source/VERSION")
major=${version%%.*}
installed=$(cd "$prefix" && find . \( -type f -o -type l \) | sed 's|^\./||' | sed -E 's|Targets-[a-z]+\.cmake$|Targets-CONFIG.cmake|' | sort)
expected=$(sort <<LIST
include/blockdct/blockdct.h
include/blockdct/block_transform.h
include/blockdct/codec.h
include/blockdct/block.h
$libdir/libblockdct.a
$libdir/libblockdct.so
$libdir/libblockdct.so.$major
$libdir/libblockdct.so.$version
$libdir/cmake/blockdct/blockdctConfig.cmake
$libdir/cmake/blockdct/blockdctConfigVersion.cmake
$libdir/cmake/blockdct/blockdctTargets.cmake
$libdir/cmake/blockdct/blockdctTargets-CONFIG.cmake
$libdir/pkgconfig/blockdct.pc
LIST
)
[ "$installed" = "$expected" ]
check $? "the prefix holds the headers, the libraries, the CMake package and blockdct.pc alone$( [ "$installed" = "$expected" ] || diff <(echo "$expected") <(echo "$installed") | sed 's/^/\n  /' | tr -d '\n')"

shared=$prefix/$libdir/libblockdct.so.$version
soname=$(objdump -p "$shared" | awk '$1 == "SONAME" {print $2}')
[ "$soname" = "libblockdct.so.$major" ] && [ "$(readlink "$prefix/$libdir/libblockdct.so.$major")" = "libblockdct.so.$version" ]
check $? "the SONAME is libblockdct.so.$major, a link to libblockdct.so.$version (it is '$soname')"

exported=$(nm -D --defined-only -C "$shared" | awk '$2 ~ /[A-TV-Z]/' | cut -d' ' -f3- | sort)
want=$(grep -v '^#' "$here/exported_symbols.txt" | sed "s/SIZE_T/$size_t/g" | sort)
[ "$exported" = "$want" ]
check $? "the shared library exports the public C and C++ API alone$( [ "$exported" = "$want" ] || diff <(echo "$want") <(echo "$exported") | sed 's/^/\n  /' | tr -d '\n')"

examples=$tmp/examples
mkdir -p "$examples" && "$fixture" "$examples"
check $? "the worked examples written into $examples"

# The C++ program: find_package and one line to link, with each library.
quietly "$tmp/cxx.log" cmake -S "$here/cxx_consumer" -B "$tmp/cxx" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_CXX_COMPILER="${CXX:-c++}" -DCMAKE_BUILD_TYPE=Release &&
  quietly "$tmp/cxx-build.log" cmake --build "$tmp/cxx"
check $? "a C++ program outside the tree builds with find_package(blockdct) and blockdct::blockdct"
for program in consumer consumer_static; do
  "$tmp/cxx/$program" "$examples"
  check $? "the C++ program ($program) passes the worked examples"
done
[ "$(objdump -p "$tmp/cxx/consumer" | awk '$1 == "NEEDED" && $2 ~ /blockdct/ {print $2}')" = "libblockdct.so.$major" ]
check $? "the C++ program needs libblockdct.so.$major"

# The C program: pkg-config and nothing else.
export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
# shellcheck disable=SC2046
quietly "$tmp/c.log" "${CC:-cc}" -std=c99 -pedantic-errors -Wall -Wextra -Werror "$here/c_consumer/consumer.c" \
  $(pkg-config --cflags --libs blockdct) -o "$tmp/c_consumer"
check $? "a C program outside the tree builds with pkg-config --cflags --libs blockdct"
LD_LIBRARY_PATH=$prefix/$libdir "$tmp/c_consumer" "$examples"
check $? "the C program passes the worked examples"
[ "$(pkg-config --modversion blockdct)" = "$version" ]
check $? "pkg-config gives the version $version"

# Another language: Python's ctypes, the example and then the comparison.
out=$("$python" "$source/examples/c_interface.py" "$shared")
status=$?
echo "$out"
[ $status = 0 ] && grep -q "comes back within" <<< "$out" && grep -q "Quality must be a whole number from 1 to 100." <<< "$out"
check $? "examples/c_interface.py runs on the installed library"
"$python" "$here/compare_python.py" "$shared"
check $? "the C interface gives the Python package's results bit for bit"

echo "install: $failures failed"
exit $((failures > 0))
