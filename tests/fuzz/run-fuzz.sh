#!/bin/sh
# run-fuzz.sh FUZZER SECONDS WORKDIR CORPUS: a bounded libFuzzer run that
# reads the seed corpus and writes new inputs only to WORKDIR.
set -eu
fuzzer=$1 seconds=$2 work=$3 corpus=$4
mkdir -p "$work"
exec "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -close_fd_mask=1 -artifact_prefix="$work/" "$work" "$corpus"
