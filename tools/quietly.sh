#!/usr/bin/env bash
# quietly.sh LOG COMMAND...: runs COMMAND with its output in LOG; prints the end of LOG
# only if COMMAND fails.
set -uo pipefail
log=$1
shift
mkdir -p "$(dirname "$log")"
if ! "$@" >"$log" 2>&1; then
  echo "FAILED: $* (the end of $log follows)" >&2
  tail -n 60 "$log" >&2
  exit 1
fi
