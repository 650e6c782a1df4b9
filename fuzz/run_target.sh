#!/usr/bin/env bash
# Runs one fuzz target for SECONDS on a working copy of its seeds:
#   run_target.sh TARGET SEEDS WORK SECONDS [libFuzzer options...]
# New inputs go to WORK, never to the committed seeds; a crash leaves its
# input in WORK-found-crash-* and fails the run.
set -euo pipefail
target=$1 seeds=$2 work=$3 seconds=$4
shift 4
mkdir -p "$work"
cd "$work"
exec "$target" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$work-found-" "$@" "$work" "$seeds"
