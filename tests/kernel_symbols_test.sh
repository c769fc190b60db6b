#!/usr/bin/env bash
# kernel_symbols_test.sh OBJECT...: every kernel for an instruction set (each kernels_*.cpp
# but the portable one) defines nothing outside its file but its table: no function, and
# no shared (weak) definition, which, compiled for the instruction set, could be the copy
# that the linker keeps for the portable path too. The 32-bit x86 PIC helpers
# (__x86.get_pc_thunk.*) are the compiler's own, the same whatever the instruction set,
# and are not counted. A kernel that the build leaves out defines its table alone too.
set -euo pipefail
checked=0
for object in "$@"; do
  case "$object" in *kernels_portable*) continue ;; *kernels_*) ;; *) continue ;; esac
  checked=$((checked + 1))
  defined=$(${NM:-nm} "$object" | awk 'NF == 3 && $2 ~ /^[TW]$/' | grep -v ' __x86\.get_pc_thunk\.' || true)
  if [ -n "$defined" ]; then
    echo "FAILED: $object defines:"
    ${NM:-nm} -C "$object" | grep -E ' [TW] '
    exit 1
  fi
  echo "ok: $object defines only its table"
done
[ "$checked" -gt 0 ] || { echo "FAILED: no kernel object among the library's"; exit 1; }
