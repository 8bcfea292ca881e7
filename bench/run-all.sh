#!/usr/bin/env bash
# Gives every benchmark program of a build a short run, to see that each still runs to its end;
# fails when one fails. Usage: bench/run-all.sh <build-dir>
# The programs run side by side, half as many at a time as there are processors (some measure
# on several threads; QFMX_BENCH_JOBS to choose another number), so the figures of this run
# are no measurement: time a benchmark on its own for that. Each program's report is printed
# whole, in the list's order.
set -euo pipefail
build="$1"
list="$build/bench-list.txt"
[ -f "$list" ] || { echo "no benchmarks in $build (configure with -DQFMX_BENCH=ON)" >&2; exit 1; }
jobs="${QFMX_BENCH_JOBS:-$(($(nproc) / 2))}"
[ "$jobs" -ge 1 ] || jobs=1
out="$build/bench-runs"
rm -rf "$out"
mkdir -p "$out"

# One run: its report goes to <bench>.log, its verdict to <bench>.result (written last).
run_one() {
  local verdict=0
  "$build/bench/$1" --benchmark_min_time=0.01 --benchmark_format=console >"$out/$1.log" 2>&1 || verdict=$?
  echo "$verdict" >"$out/$1.result"
}

mapfile -t benches < <(grep -v '^$' "$list")
# shellcheck source=scripts/side-by-side.sh
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/side-by-side.sh"
side_by_side "$jobs" run_one "${benches[@]}"

failed=0
for b in "${benches[@]}"; do
  echo "-- $b"
  cat "$out/$b.log"
  result="$(cat "$out/$b.result" 2>/dev/null || echo "no result")"
  if [ "$result" != 0 ]; then
    echo "benchmark $b failed ($result)" >&2
    failed=1
  fi
done
[ "$failed" = 0 ] || exit 1
