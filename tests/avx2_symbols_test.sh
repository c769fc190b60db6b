#!/usr/bin/env bash
# The AVX2 object defines its two entry points and no shared (weak) function: a weak
# definition compiled with -mavx2 could be the copy that the linker keeps for the
# portable path too.
set -euo pipefail
for object in "$@"; do
  case "$object" in *kernels_avx2*) ;; *) continue ;; esac
  weak=$(nm "$object" | awk '$2 == "W"')
  entries=$(nm "$object" | awk '$2 == "T"' | wc -l)
  if [ -n "$weak" ] || [ "$entries" -ne 2 ]; then
    echo "FAILED: $object defines:"
    nm -C "$object" | grep -E ' [TW] '
    exit 1
  fi
  echo "ok: $object defines only its two entry points"
  exit 0
done
echo "ok: no AVX2 object in this build"
