#!/usr/bin/env bash
# The run command: the terminal under Wine, COM1 joined to the bundled
# regulator simulator. Installs what is missing, builds the simulator (host)
# and orb.exe with its driver (windows), prepares a Wine prefix in build/run
# and opens the terminal. With a DISPLAY the window opens there; without one
# it runs on a virtual display, opens a session by itself and writes a
# screenshot into build/run.
#   scripts/run.sh [--headless] [--address HH]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)

scripts/install-deps.sh

echo "== building orb.exe and its driver (windows) and the simulator (host)"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs" --target orb orbdrive >/dev/null
cmake --preset host -DORB_WINDOWS_BUILD_DIR="$root/build/windows" >/dev/null
cmake --build --preset host -j "$jobs" --target regsim >/dev/null

exec python3 scripts/run_terminal.py \
  --orb "$root/build/windows/src/win32/orb.exe" \
  --driver "$root/build/windows/tests/e2e/orbdrive.exe" \
  --regsim "$root/build/host/tools/regsim/regsim" \
  --work "$root/build/run" "$@"
