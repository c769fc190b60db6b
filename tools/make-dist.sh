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
mkdir -p "$pkg/inst" "$pkg/src/transform" "$pkg/src/plugins"
sed -e "s/@VERSION@/$version/" -e "s/@DATE@/$(date -u +%F)/" "$root/packaging/DESCRIPTION.in" > "$pkg/DESCRIPTION"
cp "$root/COPYING" "$root/packaging/INDEX" "$root/packaging/NEWS" "$root/packaging/post_install.m" "$pkg/"
# Everything users call, but the source-tree build, which the package does for them.
cp "$root/plugins/DCT.m" "$root/plugins/IDCT.m" "$root/plugins/blockdct_encode.m" "$root/plugins/blockdct_decode.m" \
   "$pkg/inst/"
find "$root/toolbox" -name '*.m' ! -name blockdct_build.m -exec cp {} "$pkg/inst/" \;
cp "$root/packaging/src/Makefile" "$pkg/src/"
cp "$root"/transform/*.cpp "$root"/transform/*.h "$pkg/src/transform/"
cp "$root/plugins/DCT.cpp" "$root/plugins/IDCT.cpp" "$root/plugins/blockdct_encode.cpp" "$root/plugins/blockdct_decode.cpp" \
   "$root/plugins/gateway.h" "$pkg/src/plugins/"

tar -C "$stage" -czf "$out/$name.tar.gz" "$name"
echo "$out/$name.tar.gz"
