#!/usr/bin/env bash
# layers_test.sh ROOT: each layer includes only itself and the layers below it, read from
# every #include of transform/, messages/, plugins/, python/src/ and capi/:
#   transform/   the library: transform/ and the standard library, no host, no sentence;
#   messages/    the front ends' sentences: messages/ and the standard library;
#   plugins/     the MEX gateways: transform/, messages/, plugins/ and the MEX hosts;
#   python/src/  the Python extension: transform/, messages/, python/src/, Python and pybind11;
#   capi/        the C interface: transform/, messages/, capi/ and no host, its public header
#                blockdct.h nothing but the C standard library's headers;
# the front ends use neither each other nor a host of the other's; and the public headers
# (transform/block_transform.h, transform/codec.h) reach no header but themselves and
# block.h, so that no internal one (the kernels' tables, codec_testing.h) comes with them.
# Every fault is printed with its file and its include.
set -uo pipefail
cd "$1" || exit 2
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# The headers of the C++17 standard library, and the compilers' intrinsics.
standard=" algorithm any array atomic bitset cassert cctype cerrno cfenv cfloat charconv chrono cinttypes
 climits clocale cmath codecvt complex condition_variable csetjmp csignal cstdarg cstddef cstdint cstdio
 cstdlib cstring ctime cuchar cwchar cwctype deque exception execution filesystem forward_list fstream
 functional future initializer_list iomanip ios iosfwd iostream istream iterator limits list locale map
 memory memory_resource mutex new numeric optional ostream queue random ratio regex scoped_allocator set
 shared_mutex sstream stack stdexcept streambuf string string_view system_error thread tuple type_traits
 typeindex typeinfo unordered_map unordered_set utility valarray variant vector
 immintrin.h xmmintrin.h emmintrin.h x86intrin.h intrin.h arm_neon.h"
standard=" $(echo $standard) "
# The hosts' own headers, which only their front end may name.
mex_host='^(mex\.h|matrix\.h|api_scilab\.h|addfunction\.h|c_gateway_prototype\.h|octave/.*)$'
python_host='^(Python\.h|pybind11/.*)$'

# includes FILE: "LINE<tab>KIND<tab>NAME" for each #include, KIND q (quoted) or a (angled).
includes() {
  sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/q\t\1/p;
           s/^[[:space:]]*#[[:space:]]*include[[:space:]]*<([^>]+)>.*/a\t\1/p' "$1"
}
# resolve FILE NAME DIR...: the first of FILE's own folder and DIRs that holds NAME, as a path
# from the root, or nothing.
resolve() {
  local file=$1 name=$2 dir
  shift 2
  for dir in "$(dirname "$file")" "$@"; do
    [ -f "$dir/$name" ] && { realpath -m --relative-to=. "$dir/$name"; return; }
  done
}
# layer PATH: the layer that holds PATH, or nothing.
layer() {
  case $1 in transform/*) echo transform ;; messages/*) echo messages ;; plugins/*) echo plugins ;;
    python/src/*) echo python/src ;; capi/*) echo capi ;; esac
}
# shown KIND NAME: the include as it is written.
shown() { if [ "$1" = q ]; then echo "\"$2\""; else echo "<$2>"; fi; }
sources() { find "$@" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' -o -name '*.def' -o -name '*.inc' \) | sort; }

# check FILE USES... : FILE's quoted includes resolve in its own layer or in USES, searched as
# its build searches them; the library and the sentences name no other header than the
# standard library's; a front end names no host but its own.
check() {
  local file=$1 own kind name found where
  own=$(layer "$file")
  shift
  while IFS=$'\t' read -r kind name; do
    [ -n "$kind" ] || continue
    found=$(resolve "$file" "$name" "$own" "$@" transform messages plugins python/src capi)
    where=${found:+$(layer "$found")}
    case $own in
      transform | messages)
        if [ "$kind" = a ]; then
          [[ $standard == *" $name "* ]] ||
            fail "$file includes <$name>, which is not the standard library's: $own/ includes only $own/ and the standard library"
        elif [ "$where" != "$own" ]; then
          fail "$file includes \"$name\"${found:+ ($found)}, which is not in $own/: $own/ includes only $own/ and the standard library"
        fi ;;
      *)
        if [ -n "$where" ] && [ "$where" != "$own" ] && [[ " $* " != *" $where "* ]]; then
          fail "$file includes \"$name\" ($found): $own/ uses only $own/ and the layers below it ($*)"
        elif [ -z "$where" ] && [ -n "$found" ]; then
          fail "$file includes \"$name\" ($found), which is in no layer"
        elif [ "$own" = plugins ] && [[ $name =~ $python_host ]]; then
          fail "$file includes $(shown "$kind" "$name"): the MEX gateways name no Python header"
        elif [ "$own" = python/src ] && [[ $name =~ $mex_host ]]; then
          fail "$file includes $(shown "$kind" "$name"): the Python extension names no MEX header"
        elif [ "$own" = capi ] && [[ $name =~ $mex_host || $name =~ $python_host ]]; then
          fail "$file includes $(shown "$kind" "$name"): the C interface names no host's header"
        fi ;;
    esac
  done < <(includes "$file")
}

for f in $(sources transform); do check "$f"; done
for f in $(sources messages); do check "$f"; done
for f in $(sources plugins); do check "$f" transform messages; done
for f in $(sources python/src); do check "$f" transform messages; done
for f in $(sources capi); do check "$f" transform messages; done

# The C interface's header is C: it brings the C standard library's headers alone.
c_standard=" stddef.h stdint.h "
while IFS=$'\t' read -r kind name; do
  [ "$kind" = a ] && [[ $c_standard == *" $name "* ]] ||
    fail "capi/blockdct.h includes $(shown "$kind" "$name"): the C header brings only <stddef.h> and <stdint.h>"
done < <(includes capi/blockdct.h)

# The public headers and everything they include, within transform/.
public="transform/block_transform.h transform/codec.h transform/block.h"
for header in transform/block_transform.h transform/codec.h; do
  queue=$header
  seen=" $header "
  while [ -n "$queue" ]; do
    read -r file queue <<< "$queue"
    while IFS=$'\t' read -r kind name; do
      [ "$kind" = q ] || continue
      found=$(resolve "$file" "$name" transform)
      [ -n "$found" ] || continue  # reported above
      if [[ " $public " != *" $found "* ]]; then
        fail "$file includes \"$name\" ($found), which is not public: the public header $header brings only $public"
      elif [[ $seen != *" $found "* ]]; then
        seen="$seen$found "
        queue="$queue $found"
      fi
    done < <(includes "$file")
  done
done

checked=$(sources transform messages plugins python/src capi | wc -l)
[ $failures = 0 ] && echo "layers: the includes of $checked files keep to their layers, 0 failed" ||
  echo "layers: $failures failed"
exit $((failures > 0))
