#!/usr/bin/env bash
# Measures what the trends cost under Wine: the repaint of an 8-hour trend
# (trendpaint.exe, the trend window over a full ring) and the CPU time the
# open trend window adds while the terminal polls the simulator. Builds what
# it needs; prints figures.
set -euo pipefail
source "$(dirname "$0")/build-common.sh"
cd "$root"

install_deps
build_windows orb orbdrive trendpaint >/dev/null
build_host regsim >/dev/null

mapfile -t programs < <(program_arguments)
exec python3 tests/e2e/run_e2e.py "${programs[@]}" --work "$root/build/host/e2e" bench_trends
