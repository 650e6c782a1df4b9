#!/usr/bin/env bash
# The long fuzz run: every target of fuzz/ for SECONDS each (default 600),
# all at once, on the working corpus the short runs grow (build/fuzz/long);
# prints the executions of each target and their sum, and any crash input.
set -euo pipefail
source "$(dirname "$0")/build-common.sh"
cd "$root"

seconds=${1:-600}
install_deps
build_preset fuzz >/dev/null

logs="$root/build/fuzz/long"
mkdir -p "$logs"
pids=()
for target in "$root"/build/fuzz/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target"); name=${name#fuzz_}
  fuzz/run_target.sh "$target" "$root/fuzz/corpus/$name" "$logs/$name" "$seconds" \
    >"$logs/$name.log" 2>&1 &
  pids+=($!)
done
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done

total=0
for log in "$logs"/*.log; do
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n1)
  name=$(basename "$log" .log)
  printf '%-18s %14s executions%s\n' "$name" "${runs:-?}" \
    "$(ls "$logs/$name"-found-* 2>/dev/null | sed 's/^/  FOUND /' | tr '\n' ' ')"
  total=$((total + ${runs:-0}))
done
printf '%-18s %14d executions\n' "all" "$total"
exit $failed
