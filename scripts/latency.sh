#!/usr/bin/env bash
# Measures the terminal's interface latency under Wine while its poll thread
# polls the simulator (median and largest round trip of a no-op message to
# the main window). Builds what it needs; prints figures.
set -euo pipefail
source "$(dirname "$0")/build-common.sh"
cd "$root"

install_deps
build_windows orb orbdrive >/dev/null
build_host regsim >/dev/null

mapfile -t programs < <(program_arguments)
exec python3 tests/e2e/run_e2e.py "${programs[@]}" --work "$root/build/host/e2e" bench_latency
