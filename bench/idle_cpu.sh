#!/bin/sh
# What the program costs while the demo voyage plays and nothing but the chart is open: the
# processor time of the process (user and system, from /proc) over a measuring window after a
# warm-up, as a share of one core. Each run starts on a fresh demo profile with the demo's
# feeder playing the voyage on 127.0.0.1:10110, as scripts/run.sh does; at the end the median
# and the spread of the runs. Wall time does not count: on a shared machine only the process's
# own processor time says what it costs.
# Target: at most 1.6 % of a core at the median (the figure before the fourth trip's rounds).
#   bench/idle_cpu.sh [build folder] [runs] [warm-up s] [measured s]
# The build folder holds src/app/QuillmereFMX and tools/demodata/QuillmereFMX-demodata (a
# RelWithDebInfo or Release build, as users run). The port is the demo's own: run it where no
# other demo plays (as root it takes a private network namespace of its own).
set -eu
build=${1:-build/rel}
runs=${2:-3}
warmup=${3:-45}
measured=${4:-60}
app="$build/src/app/QuillmereFMX"
maker="$build/tools/demodata/QuillmereFMX-demodata"
[ -x "$app" ] && [ -x "$maker" ] || {
    echo "no $app or $maker: build QuillmereFMX and QuillmereFMX-demodata first" >&2
    exit 1
}
if [ "$(id -u)" = 0 ] && [ -z "${QFMX_IDLE_NETNS:-}" ] && command -v unshare >/dev/null; then
    QFMX_IDLE_NETNS=1 exec unshare -n sh -c 'ip link set lo up && exec "$0" "$@"' "$0" "$@"
fi
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
tick=$(getconf CLK_TCK)
work=$(mktemp -d)
results="$work/results"
feeder=
program=
stop() {
    for pid in $program $feeder; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    program=
    feeder=
}
trap 'stop; rm -rf "$work"' EXIT
trap 'exit 1' INT TERM

# Processor ticks the process has used so far (its own threads, user and system).
ticks() {
    awk '{ print $14 + $15 }' "/proc/$1/stat"
}

i=1
while [ "$i" -le "$runs" ]; do
    profile="$work/profile$i"
    "$maker" --profile "$profile" >"$work/maker.log" 2>&1 || {
        cat "$work/maker.log" >&2
        exit 1
    }
    "$maker" --profile "$profile" --serve --port 10110 >"$work/feeder.log" 2>&1 &
    feeder=$!
    sleep 1
    XDG_CONFIG_HOME="$profile/config" XDG_DATA_HOME="$profile/data" XDG_CACHE_HOME="$profile/cache" \
        "$app" >"$work/app.log" 2>&1 &
    program=$!
    sleep "$warmup"
    kill -0 "$program" 2>/dev/null || {
        echo "the program ended during the warm-up" >&2
        cat "$work/app.log" >&2
        exit 1
    }
    before=$(ticks "$program")
    sleep "$measured"
    after=$(ticks "$program")
    echo "$before $after" | awk -v t="$tick" -v s="$measured" -v i="$i" \
        '{ printf "run %d: %.2f %% of a core\n", i, ($2 - $1) / t / s * 100 }'
    echo "$before $after" | awk -v t="$tick" -v s="$measured" '{ printf "%.3f\n", ($2 - $1) / t / s * 100 }' \
        >>"$results"
    stop
    i=$((i + 1))
done
sort -n "$results" | awk '
    { v[NR] = $1 }
    END {
        median = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%d runs: median %.2f %% of a core, lowest %.2f, highest %.2f\n", NR, median, v[1], v[NR]
    }'
