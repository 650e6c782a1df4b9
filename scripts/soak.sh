#!/usr/bin/env bash
# The long soak: a live session under Wine for MINUTES (default 60) with 1 %
# of the replies corrupted, an operator command every few seconds and the
# link dropped and reopened every ten minutes; the terminal's handles,
# working set and threads are sampled every minute and must not grow.
# Samples: build/host/e2e-soak/cases/*/soak.json.
set -euo pipefail
source "$(dirname "$0")/build-common.sh"
cd "$root"

minutes=${1:-60}
install_deps
build_windows orb orbdrive >/dev/null
build_host regsim >/dev/null

mapfile -t programs < <(program_arguments)
ORB_SOAK_MINUTES=$minutes exec python3 tests/e2e/run_e2e.py "${programs[@]}" \
  --work "$root/build/host/e2e-soak" soak
