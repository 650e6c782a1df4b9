#!/usr/bin/env bash
# The run command: the terminal under Wine, COM1 joined to the bundled
# regulator simulator. Installs what is missing, builds the simulator (host)
# and orb.exe with its driver (windows), prepares a Wine prefix in build/run
# and opens the terminal. With a DISPLAY the window opens there; without one
# it runs on a virtual display, opens a session by itself and writes a
# screenshot into build/run. A second simulator answers as a modem on COM3,
# listed in the terminal as "Hayes modem (COM3)"; --modem makes the headless
# run dial it instead of opening COM1.
#   scripts/run.sh [--headless] [--modem] [--address HH]
set -euo pipefail
source "$(dirname "$0")/build-common.sh"
cd "$root"

install_deps
echo "== building orb.exe and its driver (windows) and the simulator (host)"
build_windows orb orbdrive >/dev/null
build_host regsim >/dev/null

mapfile -t programs < <(program_arguments)
exec python3 scripts/run_terminal.py "${programs[@]}" --work "$root/build/run" "$@"
