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
passed=0
failed=0
# One ctest run, its output shown as it comes, its counts added to the summary.
run_ctest() {
  local out="$root/build/ctest-last.txt"
  ctest "$@" 2>&1 | tee "$out" || status=1
  local line total bad
  line=$(grep -E '[0-9]+ tests? failed out of [0-9]+' "$out" | tail -1 || true)
  if [ -n "$line" ]; then
    bad=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
    total=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\2/' <<<"$line")
    passed=$((passed + total - bad))
    failed=$((failed + bad))
  fi
}
started=$(date +%s)
echo "== short fuzz runs"
run_ctest --preset fuzz -j "$jobs"
echo "== tests under the address and undefined-behaviour sanitizers"
run_ctest --preset host-asan -j "$jobs" -LE "e2e|matrix"
echo "== tests under the thread sanitizer"
run_ctest --preset host-tsan -j "$jobs" -LE "e2e|matrix"
echo "== all tests: unit, link and end to end"
run_ctest --preset host -j "$jobs"
echo "== tests took $(( $(date +%s) - started )) s"
echo "test.sh: $passed passed, $failed failed"
exit $status
