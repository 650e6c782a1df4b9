#!/usr/bin/env bash
# Measures the start of orb.exe under Wine (to its main window, and its
# resident memory after it) beside the bare Win32 reference program of the
# tree, both the same way. Builds what it needs; prints figures.
#   scripts/start.sh              (ORB_START_RUNS=7 starts each by default)
set -euo pipefail
source "$(dirname "$0")/build-common.sh"
cd "$root"

install_deps
build_windows orb orbdrive cpu_reference >/dev/null
build_host regsim >/dev/null

mapfile -t programs < <(program_arguments)
exec python3 tests/e2e/run_e2e.py "${programs[@]}" --work "$root/build/host/e2e" bench_start
