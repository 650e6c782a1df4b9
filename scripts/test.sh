#!/usr/bin/env bash
# The test command: installs what is missing, builds both builds, the two
# sanitizer variants and the fuzz targets, and runs every test (short fuzz
# runs, unit, link, end to end under Wine with the 2-minute soak).
set -euo pipefail
source "$(dirname "$0")/build-common.sh"
cd "$root"

install_deps

echo "== windows build (orb.exe, test driver)"
build_windows

echo "== host build (core, unit and link tests, simulator, benchmarks)"
build_host

echo "== host build with address and undefined-behaviour sanitizers"
build_preset host-asan

echo "== host build with the thread sanitizer"
build_preset host-tsan

echo "== fuzz targets (clang, libFuzzer, address and undefined-behaviour sanitizers)"
build_preset fuzz

status=0
echo "== short fuzz runs"
ctest --preset fuzz -j "$jobs" || status=1
echo "== tests under the address and undefined-behaviour sanitizers"
ctest --preset host-asan -j "$jobs" -LE "e2e|matrix" || status=1
echo "== tests under the thread sanitizer"
ctest --preset host-tsan -j "$jobs" -LE "e2e|matrix" || status=1
echo "== all tests: unit, link and end to end"
ctest --preset host -j "$jobs" || status=1
exit $status
