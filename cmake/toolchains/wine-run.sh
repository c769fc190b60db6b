#!/usr/bin/env bash
# wine-run.sh PREFIX PROGRAM [ARGS...]: runs a Windows program under Wine in PREFIX,
# making the prefix first (once, however many tests start at the same moment). Wine keeps
# its server's socket in a folder under TMPDIR, which is kept beside the prefix.
set -euo pipefail
prefix=$1
shift
mkdir -p "$prefix.tmp"
export WINEPREFIX=$prefix TMPDIR=$prefix.tmp WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
if [ ! -f "$prefix/.ready" ]; then
  (
    flock 9
    if [ ! -f "$prefix/.ready" ]; then
      wineboot --init >/dev/null 2>&1 || true
      wineserver --wait
      touch "$prefix/.ready"
    fi
  ) 9>"$prefix.lock"
fi
exec wine "$@"
