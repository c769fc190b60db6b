#!/usr/bin/env bash
# build_facts_test.sh ROOT: build_facts.mk is the only place that names the library's
# sources and the language flag; no build names an instruction set's flag; the tree holds
# what the facts name; no build lists the plug-ins itself; the plug-ins' contracts
# (plugins/contracts.def) are those of GATEWAYS, in sentences that
# messages/plugin_refusals.def has; and the MATLAB page's build by hand (docs/matlab.md)
# says the same.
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
# The Octave package builds from its own copy of the sources: it carries every include
# folder's headers.
unshipped=
for d in $(fact INCLUDE_DIRS); do grep -qE "(^|[[:space:]])$d/\*\.h([[:space:]]|$)" tools/make-dist.sh || unshipped="$unshipped $d"; done
[ -z "$unshipped" ]
check $? "the Octave package (tools/make-dist.sh) carries the headers of every include folder${unshipped:+, not of:$unshipped}"

# No other build recipe names a library source or a flag of the facts.
recipes=$(git ls-files '*CMakeLists.txt' '*.cmake' '*Makefile' '*.mk' 'tools/*' 'toolbox/blockdct_build.m' \
          'setup.py' 'pyproject.toml' 'python/backend/*.py' | grep -v '^build_facts.mk$')
names=$( (for f in $library $codec; do basename "$f"; done; for f in $(fact PYTHON_SOURCES); do echo "src/${f##*/}"; done) |
       paste -sd '|')
stated=$(grep -nE "(^|[^[:alnum:]_])($names)|-m(avx|sse|fma|neon)|/arch:|c\+\+17|CXX_STANDARD +17" $recipes | grep -v ':[0-9]*: *[#%]')
[ -z "$stated" ]
check $? "no recipe names a source, an instruction set's flag or the language itself${stated:+:$'\n'$stated}"

# Plug-in names. The builds and the C++ that calls every plug-in derive their lists from
# GATEWAYS (CMake's BLOCKDCT_GATEWAYS, and the gateway_names.h it writes), and the package
# build (tools/make-dist.sh) makes its index and help blockdct's Contents.m from GATEWAYS
# and the toolbox: no recipe line names two plug-ins itself. packaging/categories orders
# the index, which lists a plug-in that it does not name all the same; it names only what
# the package holds. The tests take every plug-in's calls from its contract.
pattern=$(echo $gateways | tr ' ' '|')
lists=$(git ls-files '*CMakeLists.txt' '*.cmake' '*Makefile' '*.mk' 'tools/*' 'plugins/scilab/*' \
          'packaging/*.m' 'packaging/PKG_*' 'toolbox/blockdct_build.m' | grep -vx build_facts.mk \
        | xargs grep -nwE "$pattern" | grep -v ':[0-9]*: *[#%/]' \
        | while IFS= read -r line; do
            [ "$(echo "${line#*:*:}" | grep -owE "$pattern" | sort -u | wc -l)" -ge 2 ] && echo "$line"
          done)
[ -z "$lists" ]
check $? "no recipe lists the plug-ins itself${lists:+:$'\n'$lists}"
grep -qE '^gateways=.*GATEWAYS' tools/make-dist.sh
check $? "the package build (tools/make-dist.sh) takes the plug-ins from GATEWAYS"
helpers=$(ls toolbox/*.m | sed 's|^toolbox/||; s|\.m$||' | grep -vx blockdct_build)
stray=
for f in $(sed -n 's/^[^#][^:]*: *//p' packaging/categories | tr ' ' '\n' | grep -v '^<'); do
  echo $gateways $helpers | tr ' ' '\n' | grep -qx "$f" || stray="$stray $f"
done
grep -qx '[^#].*: <plug-ins>' packaging/categories && grep -qx '[^#].*: <helpers>' packaging/categories && [ -z "$stray" ]
check $? "packaging/categories has a category for the plug-ins and the helpers it does not name, and names only the package's${stray:+:$stray}"

# The contracts: one BLOCKDCT_PLUGIN line for each of GATEWAYS and no other, every check of
# a plug-in that has one, every refusal named one of plugin_refusals.def's (an optional
# input's "-", a result, names none).
contracted=$(sed -n 's/^BLOCKDCT_PLUGIN(\([A-Za-z0-9_]*\),.*/\1/p' plugins/contracts.def)
[ "$(echo "$contracted" | sorted)" = "$(echo "$gateways" | sorted)" ]
check $? "plugins/contracts.def has a contract for each of GATEWAYS and no other: $(echo $contracted)"
checked=$(sed -n 's/^BLOCKDCT_CHECK(\([A-Za-z0-9_]*\),.*/\1/p' plugins/contracts.def | sort -u)
stray=$(comm -23 <(echo "$checked") <(echo "$contracted" | sort))
[ -z "$stray" ]
check $? "every check of plugins/contracts.def is of a plug-in with a contract${stray:+:$stray}"
known=$(sed -n 's/^BLOCKDCT_REFUSAL(\([A-Za-z0-9_]*\),.*/\1/p' messages/plugin_refusals.def | sort -u)
named=$( (sed -n 's/^BLOCKDCT_PLUGIN([^,]*, *[0-9]*, *[0-9]*, *\([A-Za-z0-9_]*\),.*/\1/p' plugins/contracts.def
          sed -n 's/^BLOCKDCT_CHECK(.*, *\([A-Za-z0-9_]*\))$/\1/p' plugins/contracts.def
          sed -n 's/^BLOCKDCT_OPTIONAL(.*, *\([A-Za-z0-9_]*\))$/\1/p' plugins/contracts.def) | sort -u)
lines=$(grep -c '^BLOCKDCT_' plugins/contracts.def)
unknown=$(comm -23 <(echo "$named") <(echo "$known"))
[ -z "$unknown" ] && [ -n "$named" ] && [ "$lines" = "$(grep -cE '^BLOCKDCT_(PLUGIN|CHECK|OPTIONAL)\(.*\)$' plugins/contracts.def)" ]
check $? "every refusal that plugins/contracts.def names is in messages/plugin_refusals.def, each entry on one line${unknown:+:$unknown}"

# The MATLAB page's build by hand: the library's sources and the codec's, its include
# folders, the language flag, and the gateways.
hand=$(sed -n '/^srcs = {/,/^```/p' docs/matlab.md)
[ "$(echo "$hand" | sed -n "s/^srcs = {\(.*\)};/\1/p" | tr -d "',")" = "$library $codec" ]
check $? "the MATLAB page's srcs are LIBRARY_SOURCES and CODEC_SOURCES"
includes=$(for d in $(fact INCLUDE_DIRS); do printf "'-I%s', " "$d"; done)
echo "$hand" | grep -qF "$includes'CXXFLAGS=\$CXXFLAGS -std=c++$(fact CXX_STANDARD)'"
check $? "the MATLAB page's flags are the facts' include folders and language"
[ "$(ls plugins/*.cpp | sed 's|^plugins/||; s|\.cpp$||' | sorted)" = "$(echo "$gateways" | sorted)" ] &&
  echo "$hand" | grep -qxF "for gateway = dir('plugins/*.cpp')'"
check $? "the MATLAB page builds each of plugins/*.cpp, which are the gateways: $gateways"

[ $failures = 0 ] && echo "build facts: 0 failed" || echo "build facts: $failures failed"
exit $((failures > 0))
