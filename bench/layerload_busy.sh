#!/bin/sh
# The layer load (BM_LoadLayer50k of chartview_layers_bench) on one processor, in runs taken in
# turns: alone on the processor, then sharing it with a busy loop. Each run prints its longest
# main-thread stall beside the processor time of the load and its wall time (per load, the
# longest stall of the run's loads); at the end the median and the worst of each column.
# Targets: shared, the longest stall at most 50 ms at the median and 100 ms at the worst.
#   bench/layerload_busy.sh [build folder] [processor] [runs]
set -eu
build=${1:-build/rel}
cpu=${2:-$(($(nproc) - 1))}
runs=${3:-15}
bench="$build/bench/chartview_layers_bench"
[ -x "$bench" ] || { echo "no $bench: build chartview_layers_bench first" >&2; exit 1; }
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
results=$(mktemp)
busy=
stop_busy() {
    if [ -n "$busy" ]; then
        kill "$busy" 2>/dev/null || true
        wait "$busy" 2>/dev/null || true
        busy=
    fi
}
trap 'stop_busy; rm -f "$results"' EXIT
trap 'exit 1' INT TERM

# One run: "<kind> <stall ms> <cpu ms> <wall ms>" from the benchmark's CSV line.
run() {
    taskset -c "$cpu" "$bench" --benchmark_filter='^BM_LoadLayer50k' --benchmark_format=csv 2>/dev/null |
        awk -F, -v kind="$1" '
            /^name,/ { for (i = 1; i <= NF; i++) { gsub(/"/, "", $i); col[$i] = i }; next }
            /BM_LoadLayer50k/ && col["longest_stall_ms"] {
                printf "%s %.1f %.1f %.1f\n", kind, $col["longest_stall_ms"], $col["process_cpu_ms"],
                       $col["real_time"]
            }'
}

i=1
while [ "$i" -le "$runs" ]; do
    run alone >>"$results"
    taskset -c "$cpu" sh -c 'while :; do :; done' &
    busy=$!
    run shared >>"$results"
    stop_busy
    i=$((i + 1))
done

echo "on processor $cpu, $runs runs each (ms per load):"
echo "kind    stall     cpu    wall"
awk '{ printf "%-6s %6.1f %7.1f %7.1f\n", $1, $2, $3, $4 }' "$results"
for kind in alone shared; do
    for column in 2 3 4; do
        grep "^$kind " "$results" | awk -v c="$column" '{ print $c }' | sort -n |
            awk -v kind="$kind" -v c="$column" '
                { v[NR] = $1 }
                END {
                    if (NR == 0) exit
                    name = c == 2 ? "stall" : c == 3 ? "cpu" : "wall"
                    median = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
                    printf "%-6s %-5s median %7.1f  worst %7.1f\n", kind, name, median, v[NR]
                }'
    done
done
