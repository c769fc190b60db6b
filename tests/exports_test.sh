#!/usr/bin/env bash
# Each plug-in exports mexFunction and no other symbol.
set -euo pipefail
status=0
for plugin in "$@"; do
  exported=$(nm -D --defined-only "$plugin" | awk '$2 ~ /[A-TV-Z]/ {print $3}' | sort -u | tr '\n' ' ')
  if [ "$exported" = "mexFunction " ]; then
    echo "ok: $plugin exports mexFunction only"
  else
    echo "FAILED: $plugin exports: $exported"
    status=1
  fi
done
exit $status
