#!/usr/bin/env bash
# build_facts_test.sh ROOT: build_facts.mk is the only place that names the library's
# sources and the language flag; no build names an instruction set's flag; the tree holds
# what the facts name; no build lists the plug-ins itself, and the lists that cannot read
# the facts name every plug-in; and the MATLAB page's build by hand (docs/matlab.md) says
# the same.
set -uo pipefail
cd "$1" || exit 2
failures=0
check() {  # check OK WHAT
  if [ "$1" = 0 ]; then echo "ok: $2"; else echo "FAILED: $2"; failures=$((failures + 1)); fi
}
fact() { sed -n "s/^$1 := *//p" build_facts.mk; }
sorted() { tr ' ' '\n' | sed '/^$/d' | sort; }

library=$(fact LIBRARY_SOURCES)
codec=$(fact CODEC_SOURCES)
gateways=$(fact GATEWAYS)

# The tree: every library source is named, and every named file is there.
[ "$(ls transform/*.cpp | sorted)" = "$(echo "$library $codec" | sorted)" ]
check $? "the library's sources are transform/*.cpp: $library $codec"
[ "$(ls python/src/*.cpp | sorted)" = "$(fact PYTHON_SOURCES | sorted)" ]
check $? "the Python extension's sources are python/src/*.cpp: $(fact PYTHON_SOURCES)"
missing=0
for g in $gateways; do [ -f "plugins/$g.cpp" ] && [ -f "plugins/$g.m" ] || missing=1; done
check $missing "each gateway has plugins/<name>.cpp and its help: $gateways"
for f in $(fact UNINIT_ARRAY_PROBE) $(fact INCLUDE_DIRS); do [ -e "$f" ] || missing=1; done
check $missing "the host probe and the include folders exist"

# No other build recipe names a library source or a flag of the facts.
recipes=$(git ls-files '*CMakeLists.txt' '*.cmake' '*Makefile' '*.mk' 'tools/*' 'toolbox/blockdct_build.m' \
          'setup.py' 'pyproject.toml' 'python/backend/*.py' | grep -v '^build_facts.mk$')
names=$( (for f in $library $codec; do basename "$f"; done; for f in $(fact PYTHON_SOURCES); do echo "src/${f##*/}"; done) |
       paste -sd '|')
stated=$(grep -nE "(^|[^[:alnum:]_])($names)|-m(avx|sse|fma|neon)|/arch:|c\+\+17|CXX_STANDARD +17" $recipes | grep -v ':[0-9]*: *[#%]')
[ -z "$stated" ]
check $? "no recipe names a source, an instruction set's flag or the language itself${stated:+:$'\n'$stated}"

# Plug-in names. The builds and the C++ that calls every plug-in derive their lists from
# GATEWAYS (CMake's BLOCKDCT_GATEWAYS, and the gateway_names.h it writes): no recipe line
# names two plug-ins itself. The lists that cannot be derived name every plug-in: the
# package's INDEX, blockdct_build's help, the toolbox's Contents.m (help blockdct), and the
# tests that hold a case for each.
pattern=$(echo $gateways | tr ' ' '|')
lists=$(git ls-files '*CMakeLists.txt' '*.cmake' '*Makefile' '*.mk' 'tools/*' 'plugins/scilab/*' \
        | grep -v '^build_facts.mk$' | xargs grep -nwE "$pattern" | grep -v ':[0-9]*: *[#%/]' \
        | while IFS= read -r line; do
            [ "$(echo "${line#*:*:}" | grep -owE "$pattern" | sort -u | wc -l)" -ge 2 ] && echo "$line"
          done)
[ -z "$lists" ]
check $? "no recipe lists the plug-ins itself${lists:+:$'\n'$lists}"
unnamed=
for g in $gateways; do
  grep -qx " $g" packaging/INDEX || unnamed="$unnamed packaging/INDEX:$g"
  upper=$(echo "$g" | tr '[:lower:]' '[:upper:]')
  sed -n '/^%/p' toolbox/blockdct_build.m | grep -qw "$upper" || unnamed="$unnamed toolbox/blockdct_build.m:$upper"
  grep -qE "^% +$g +- " toolbox/Contents.m || unnamed="$unnamed toolbox/Contents.m:$g"
  for f in tests/octave/counts_test.m tests/octave/sweep_test.m tests/scilab/scilab_test.sce \
           tests/host/load_plugins_win.cpp tests/gateway_test.cpp tests/fuzz/fuzz_gateways.cpp; do
    grep -qE "[\"']$g[\"']" "$f" || unnamed="$unnamed $f:$g"
  done
done
[ -z "$unnamed" ]
check $? "the package index, blockdct_build's help, Contents.m and each per-plug-in test name every plug-in${unnamed:+:$unnamed}"

# The MATLAB page's build by hand: the library's sources and the codec's, its include
# folders, the language flag, and the gateways.
hand=$(sed -n '/^srcs = {/,/^```/p' docs/matlab.md)
[ "$(echo "$hand" | sed -n "s/^srcs = {\(.*\)};/\1/p" | tr -d "',")" = "$library $codec" ]
check $? "the MATLAB page's srcs are LIBRARY_SOURCES and CODEC_SOURCES"
includes=$(for d in $(fact INCLUDE_DIRS); do printf "'-I%s', " "$d"; done)
echo "$hand" | grep -qF "$includes'CXXFLAGS=\$CXXFLAGS -std=c++$(fact CXX_STANDARD)'"
check $? "the MATLAB page's flags are the facts' include folders and language"
[ "$(echo "$hand" | sed -n "s/^for name = {\(.*\)}$/\1/p" | tr -d "',")" = "$gateways" ]
check $? "the MATLAB page builds each gateway: $gateways"

[ $failures = 0 ] && echo "build facts: 0 failed" || echo "build facts: $failures failed"
exit $((failures > 0))
