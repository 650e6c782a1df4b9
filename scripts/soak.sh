#!/usr/bin/env bash
# The long soak: a live session under Wine for MINUTES (default 60) with 1 %
# of the replies corrupted, an operator command every few seconds and the
# link dropped and reopened every ten minutes; the terminal's handles,
# working set and threads are sampled every minute and must not grow.
# Samples: build/host/e2e-soak/cases/*/soak.json; a run that passes puts them
# into BENCHMARKS.md as the section "Soak, MINUTES minutes" (a short run
# only when ORB_SOAK_BENCHMARKS=1). ORB_SOAK_DROP_MINUTES and
# ORB_SOAK_SAMPLE_MINUTES set the paces of the link drops and the samples.
set -euo pipefail
source "$(dirname "$0")/build-common.sh"
cd "$root"

minutes=${1:-60}
install_deps
build_windows orb orbdrive >/dev/null
build_host regsim >/dev/null

mapfile -t programs < <(program_arguments)
work="$root/build/host/e2e-soak"
rm -f "$work"/cases/*/soak.json
ORB_SOAK_MINUTES=$minutes python3 tests/e2e/run_e2e.py "${programs[@]}" --work "$work" soak
# The hour and longer go into BENCHMARKS.md; a shorter run when asked.
if awk "BEGIN { exit !($minutes >= 60 || ${ORB_SOAK_BENCHMARKS:-0} == 1) }"; then
  for samples in "$work"/cases/*/soak.json; do
    python3 scripts/soak_section.py --soak "$samples" --out "$root/BENCHMARKS.md"
  done
fi
