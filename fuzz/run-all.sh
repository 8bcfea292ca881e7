#!/usr/bin/env bash
# Gives every fuzz target of a fuzz build a short run on its seed corpus; fails on the
# first crash, leak or sanitizer report. Usage: fuzz/run-all.sh <build-dir> [seconds]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$1"
seconds="${2:-20}"
list="$build/fuzz-list.txt"
[ -f "$list" ] || { echo "no fuzz targets in $build (configure with -DQFMX_FUZZ=ON)" >&2; exit 1; }

export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
while read -r target; do
  [ -n "$target" ] || continue
  bin="$build/fuzz/$target"
  seeds="$root/fuzz/corpus/$target"
  # New inputs go to a scratch folder so the seed corpus in the tree stays as it is.
  scratch="$(mktemp -d)"
  artifacts="$build/fuzz/artifacts/$target/"
  mkdir -p "$artifacts"
  echo "-- $target (${seconds}s)"
  if ! "$bin" -max_total_time="$seconds" -runs=5000000 -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
      -print_final_stats=1 -artifact_prefix="$artifacts" "$scratch" "$seeds" 2>"$build/fuzz/$target.log"; then
    tail -n 60 "$build/fuzz/$target.log" >&2
    echo "fuzz target $target failed; the input is in $artifacts" >&2
    rm -rf "$scratch"
    exit 1
  fi
  grep -E "^stat::number_of_executed_units|^#[0-9]+.*DONE" "$build/fuzz/$target.log" | tail -n 2 || true
  rm -rf "$scratch"
done < "$list"
echo "fuzz targets: no crashes"
