#!/usr/bin/env bash
# Measures the terminal's interface latency under Wine while its poll thread
# polls the simulator (median and largest round trip of a no-op message to
# the main window). Builds what it needs; prints figures.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)

scripts/install-deps.sh
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs" --target orb orbdrive >/dev/null
cmake --preset host -DORB_WINDOWS_BUILD_DIR="$root/build/windows" >/dev/null
cmake --build --preset host -j "$jobs" --target regsim >/dev/null

exec python3 tests/e2e/run_e2e.py \
  --orb "$root/build/windows/src/win32/orb.exe" \
  --driver "$root/build/windows/tests/e2e/orbdrive.exe" \
  --regsim "$root/build/host/tools/regsim/regsim" \
  --work "$root/build/host/e2e" bench_latency
