#!/usr/bin/env bash
# run_fuzz.sh FUZZER SECONDS CORPUS SEEDS ARTIFACTS: runs a libFuzzer target for SECONDS
# from its seeds, adding what it finds to CORPUS, and writes one line of figures to
# CORPUS.summary: the runs made and the corpus size.
set -uo pipefail
fuzzer=$1 seconds=$2 corpus=$3 seeds=$4 artifacts=$5
mkdir -p "$corpus"
log=$corpus.log
"$fuzzer" -max_total_time="$seconds" -rss_limit_mb=4096 -print_final_stats=1 \
  -artifact_prefix="$artifacts/" "$corpus" "$seeds" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
printf '%s: %s runs in %s s; corpus of %s seeds and %s inputs found; exit %s\n' "$(basename "$fuzzer")" \
  "${runs:-?}" "$seconds" "$(ls "$seeds" | wc -l)" "$(ls "$corpus" | wc -l)" "$status" > "$corpus.summary"
exit "$status"
