#!/usr/bin/env bash
# Writes BENCHMARKS.md: every figure measured side by side in one run (the
# program under Wine against the simulator, the poll thread on the host, the
# link's own costs). Builds what it needs; takes about six minutes.
set -euo pipefail
source "$(dirname "$0")/build-common.sh"
cd "$root"

install_deps
build_windows orb orbdrive trendpaint cpu_reference >/dev/null
build_host regsim link_bench poll_bench reply_cost_bench report_bench journal_memory_bench >/dev/null

mapfile -t programs < <(program_arguments)
exec python3 scripts/benchmarks.py "${programs[@]}" --work "$root/build/host/e2e-bench" \
  --bench "$root/build/host/bench" --out "$root/BENCHMARKS.md"
