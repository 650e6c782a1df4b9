#!/usr/bin/env bash
# The test command: installs what is missing, builds both builds and the two
# sanitizer variants, and runs every test (unit, link, end to end under Wine).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)

scripts/install-deps.sh

echo "== windows build (orb.exe, test driver)"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"

echo "== host build (core, unit and link tests, simulator, benchmarks)"
cmake --preset host -DORB_WINDOWS_BUILD_DIR="$root/build/windows" >/dev/null
cmake --build --preset host -j "$jobs"

echo "== host build with address and undefined-behaviour sanitizers"
cmake --preset host-asan >/dev/null
cmake --build --preset host-asan -j "$jobs"

echo "== host build with the thread sanitizer"
cmake --preset host-tsan >/dev/null
cmake --build --preset host-tsan -j "$jobs"

status=0
echo "== tests under the address and undefined-behaviour sanitizers"
ctest --preset host-asan -j "$jobs" -LE e2e || status=1
echo "== tests under the thread sanitizer"
ctest --preset host-tsan -j "$jobs" -LE e2e || status=1
echo "== all tests: unit, link and end to end"
ctest --preset host -j "$jobs" || status=1
exit $status
