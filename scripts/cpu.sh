#!/usr/bin/env bash
# Measures the CPU time of orb.exe and the Wine server with no link, with a
# link and no session, and while polling, side by side with the bare Win32
# reference program of the tree. Builds what it needs; prints figures.
#   scripts/cpu.sh              (ORB_CPU_SECONDS=20 per state by default)
set -euo pipefail
source "$(dirname "$0")/build-common.sh"
cd "$root"

install_deps
build_windows orb orbdrive cpu_reference >/dev/null
build_host regsim >/dev/null

mapfile -t programs < <(program_arguments)
exec python3 tests/e2e/run_e2e.py "${programs[@]}" --work "$root/build/host/e2e" bench_cpu
