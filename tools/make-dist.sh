#!/usr/bin/env bash
# Makes blockdct-<version>.tar.gz, an Octave package, in the folder given (build/dist).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-$root/build/dist}" && cd "${1:-$root/build/dist}" && pwd)
version=$(head -n 1 "$root/VERSION")
name="blockdct-$version"
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

pkg="$stage/$name"
mkdir -p "$pkg/inst" "$pkg/src"
sed -e "s/@VERSION@/$version/" -e "s/@DATE@/$(date -u +%F)/" "$root/packaging/DESCRIPTION.in" > "$pkg/DESCRIPTION"
cp "$root/COPYING" "$root/packaging/NEWS" "$root/packaging/post_install.m" "$pkg/"
# Everything users call, but the source-tree build, which the package does for them: the
# plug-ins of build_facts.mk, with their help, and the toolbox.
gateways=$(sed -n 's/^GATEWAYS := *//p' "$root/build_facts.mk")
helpers=$(cd "$root/toolbox" && ls *.m | sed 's/\.m$//' | grep -vx blockdct_build)
for g in $gateways; do cp "$root/plugins/$g.m" "$pkg/inst/"; done
for h in $helpers; do cp "$root/toolbox/$h.m" "$pkg/inst/"; done

# The index (pkg describe) and help blockdct's Contents.m: every function once, in the
# categories of packaging/categories, with its help's first line (its H1 line).
h1() {  # the first comment line of a .m file, without its % and the function's name
  sed -n '/^%/{s/^%[[:alnum:]_]*[[:space:]]*//p;q}' "$pkg/inst/$1.m"
}
listed=$(sed -n 's/^[^#][^:]*: *//p' "$root/packaging/categories" | tr ' ' '\n' | grep -v '^<')
unnamed() { for f in $1; do echo "$listed" | grep -qx "$f" || echo "$f"; done; }
for f in $listed; do
  [ -f "$pkg/inst/$f.m" ] || { echo "packaging/categories names $f, which the package does not hold" >&2; exit 1; }
done
width=$(for f in $gateways $helpers; do echo "$f"; done | awk '{ if (length($0) > w) w = length($0) } END { print w + 1 }')
index="$pkg/INDEX"
listing="$stage/listing"
echo "blockdct >> $(sed -n 's/^Title: //p' "$root/packaging/DESCRIPTION.in")" > "$index"
: > "$listing"
while IFS= read -r line; do
  case "$line" in '#'* | '') continue ;; esac
  title=${line%%:*}
  names=
  for f in ${line#*:}; do
    case "$f" in
      '<plug-ins>') names="$names $(unnamed "$gateways")" ;;
      '<helpers>') names="$names $(unnamed "$helpers")" ;;
      *) names="$names $f" ;;
    esac
  done
  [ -n "${names// /}" ] || continue
  echo "$title" >> "$index"
  printf '%%\n%% %s\n' "$title" >> "$listing"
  for f in $names; do
    echo " $f" >> "$index"
    printf '%%   %-*s- %s\n' "$width" "$f" "$(h1 "$f")" >> "$listing"
  done
done < "$root/packaging/categories"
# help blockdct shows the Contents.m of a folder named blockdct on the path: pkg load
# puts one there (PKG_ADD), and pkg unload takes it away (PKG_DEL).
mkdir "$pkg/inst/blockdct"
sed -e "/^@LISTING@\$/{r $listing" -e 'd}' "$root/packaging/Contents.m.in" > "$pkg/inst/blockdct/Contents.m"
cp "$root/packaging/PKG_ADD" "$root/packaging/PKG_DEL" "$pkg/inst/"
# The sources, as build_facts.mk names them, in their folders.
cp "$root/packaging/src/Makefile" "$root/build_facts.mk" "$pkg/src/"
(cd "$root" && cp --parents transform/*.h transform/*.cpp messages/*.h messages/*.def plugins/*.h plugins/*.cpp tools/probes/*.cpp "$pkg/src/")

tar -C "$stage" -czf "$out/$name.tar.gz" "$name"
echo "$out/$name.tar.gz"
