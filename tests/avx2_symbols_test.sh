#!/usr/bin/env bash
# The AVX2 object defines its four entry points (both batch transforms, on column-major
# and on row-major blocks) and no shared (weak) function: a weak definition compiled with
# -mavx2 could be the copy that the linker keeps for the portable path too. The 32-bit
# x86 PIC helpers (__x86.get_pc_thunk.*) are the compiler's own, the same whatever the
# instruction set, and are not counted.
set -euo pipefail
for object in "$@"; do
  case "$object" in *kernels_avx2*) ;; *) continue ;; esac
  defined=$(${NM:-nm} "$object" | awk '$2 == "W" || $2 == "T"' | grep -v ' __x86\.get_pc_thunk\.' || true)
  weak=$(echo "$defined" | awk '$2 == "W"')
  entries=$(echo "$defined" | awk '$2 == "T"' | wc -l)
  if [ -n "$weak" ] || [ "$entries" -ne 4 ]; then
    echo "FAILED: $object defines:"
    ${NM:-nm} -C "$object" | grep -E ' [TW] '
    exit 1
  fi
  echo "ok: $object defines only its four entry points"
  exit 0
done
echo "ok: no AVX2 object in this build"
