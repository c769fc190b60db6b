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
cp "$root/COPYING" "$root/packaging/INDEX" "$root/packaging/NEWS" "$root/packaging/post_install.m" "$pkg/"
# Everything users call, but the source-tree build, which the package does for them.
cp "$root"/plugins/*.m "$pkg/inst/"
find "$root/toolbox" -name '*.m' ! -name blockdct_build.m ! -name Contents.m -exec cp {} "$pkg/inst/" \;
# help blockdct shows the Contents.m of a folder named blockdct on the path: pkg load
# puts one there (PKG_ADD), and pkg unload takes it away (PKG_DEL).
mkdir "$pkg/inst/blockdct"
cp "$root/toolbox/Contents.m" "$pkg/inst/blockdct/"
cp "$root/packaging/PKG_ADD" "$root/packaging/PKG_DEL" "$pkg/inst/"
# The sources, as build_facts.mk names them, in their folders.
cp "$root/packaging/src/Makefile" "$root/build_facts.mk" "$pkg/src/"
(cd "$root" && cp --parents transform/*.h transform/*.cpp plugins/*.h plugins/*.cpp tools/probes/*.cpp "$pkg/src/")

tar -C "$stage" -czf "$out/$name.tar.gz" "$name"
echo "$out/$name.tar.gz"
