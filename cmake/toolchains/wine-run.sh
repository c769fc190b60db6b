#!/usr/bin/env bash
# wine-run.sh PREFIX PROGRAM [ARGS...]: runs a Windows program under Wine in PREFIX,
# making the prefix first (once, however many tests start at the same moment). Wine keeps
# its server's socket in a folder under TMPDIR, which is kept beside the prefix. Nothing of
# the caller's Wine settings is used: the prefix is 64-bit whatever WINEARCH says, and with
# no display (X11 or Wayland) and neither Mono nor Gecko to offer, Wine shows no dialog to
# wait on. Nor does it start its debugger for a program that crashes: the program ends at
# once with the exception's status, where the debugger's run could end with status 0.
set -euo pipefail
prefix=$1
shift
mkdir -p "$prefix.tmp"
unset WINESERVER WINELOADER WINEDLLPATH
export WINEPREFIX=$prefix WINEARCH=win64 TMPDIR=$prefix.tmp WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d" \
       DISPLAY= WAYLAND_DISPLAY=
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
