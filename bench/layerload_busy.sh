#!/bin/sh
# The layer load (BM_LoadLayer50k of chartview_layers_bench) on one processor alone, then on the
# same processor shared with a busy loop, each with its wall time and processor time; the load
# shared should take at most 3 × its time alone, with no main-thread stall over 50 ms.
#   bench/layerload_busy.sh [build folder] [processor]
set -eu
build=${1:-build/rel}
cpu=${2:-$(($(nproc) - 1))}
bench="$build/bench/chartview_layers_bench"
[ -x "$bench" ] || { echo "no $bench: build chartview_layers_bench first" >&2; exit 1; }
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
run() {
    taskset -c "$cpu" "$bench" --benchmark_filter='BM_LoadLayer50k' --benchmark_format=console 2>&1 |
        grep 'BM_LoadLayer50k'
}
echo "alone on processor $cpu:"
run
taskset -c "$cpu" sh -c 'while :; do :; done' &
busy=$!
trap 'kill "$busy" 2>/dev/null || true' EXIT INT TERM
echo "shared with a busy loop on processor $cpu:"
run
