#!/usr/bin/env bash
# Measures the CPU time of orb.exe and the Wine server with no link, with a
# link and no session, and while polling, side by side with the bare Win32
# reference program of the tree. Builds what it needs; prints figures.
#   scripts/cpu.sh              (ORB_CPU_SECONDS=20 per state by default)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)

scripts/install-deps.sh
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs" --target orb orbdrive cpu_reference >/dev/null
cmake --preset host -DORB_WINDOWS_BUILD_DIR="$root/build/windows" >/dev/null
cmake --build --preset host -j "$jobs" --target regsim >/dev/null

exec python3 tests/e2e/run_e2e.py \
  --orb "$root/build/windows/src/win32/orb.exe" \
  --driver "$root/build/windows/tests/e2e/orbdrive.exe" \
  --regsim "$root/build/host/tools/regsim/regsim" \
  --work "$root/build/host/e2e" bench_cpu
