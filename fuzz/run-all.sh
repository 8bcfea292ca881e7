#!/usr/bin/env bash
# Gives every fuzz target of a fuzz build a short run on its seed corpus; fails on the
# first crash, leak or sanitizer report. Usage: fuzz/run-all.sh <build-dir> [seconds]
# The targets run side by side, one a processor (QFMX_FUZZ_JOBS to choose another number):
# each is a single process on one core, so the runs together take about as long as one.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$1"
seconds="${2:-20}"
jobs="${QFMX_FUZZ_JOBS:-$(nproc)}"
list="$build/fuzz-list.txt"
[ -f "$list" ] || { echo "no fuzz targets in $build (configure with -DQFMX_FUZZ=ON)" >&2; exit 1; }

export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

# One run: its report goes to <target>.log, its verdict to <target>.result (written last).
run_one() {
  local target="$1"
  local bin="$build/fuzz/$target"
  local seeds="$root/fuzz/corpus/$target"
  # New inputs go to a scratch folder so the seed corpus in the tree stays as it is.
  local scratch
  scratch="$(mktemp -d)"
  local artifacts="$build/fuzz/artifacts/$target/"
  mkdir -p "$artifacts"
  local verdict=0
  "$bin" -max_total_time="$seconds" -runs=5000000 -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
    -print_final_stats=1 -artifact_prefix="$artifacts" "$scratch" "$seeds" 2>"$build/fuzz/$target.log" || verdict=$?
  rm -rf "$scratch"
  echo "$verdict" >"$build/fuzz/$target.result"
}

mapfile -t targets < <(grep -v '^$' "$list")
for target in "${targets[@]}"; do
  rm -f "$build/fuzz/$target.result"
  echo "-- $target (${seconds}s)"
done
# shellcheck source=scripts/side-by-side.sh
source "$root/scripts/side-by-side.sh"
side_by_side "$jobs" run_one "${targets[@]}"

failed=0
for target in "${targets[@]}"; do
  result="$(cat "$build/fuzz/$target.result" 2>/dev/null || echo "no result")"
  if [ "$result" != 0 ]; then
    echo "== $target" >&2
    tail -n 60 "$build/fuzz/$target.log" >&2 || true
    echo "fuzz target $target failed ($result); the input is in $build/fuzz/artifacts/$target/" >&2
    failed=1
    continue
  fi
  echo "-- $target: $(grep -E "^stat::number_of_executed_units|^#[0-9]+.*DONE" "$build/fuzz/$target.log" | tail -n 2 | tr '\n' ' ')"
done
[ "$failed" = 0 ] || exit 1
echo "fuzz targets: no crashes"
