#!/usr/bin/env bash
# Configures and builds one build folder. Usage: build.sh <build-dir> [cmake options...]
# QFMX_BUILD_TARGETS, when set, names the targets to build (everything otherwise).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="$1"; shift
cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
# shellcheck disable=SC2086 # the targets are a list of words
cmake --build "$dir" -j "$(nproc)" ${QFMX_BUILD_TARGETS:+--target $QFMX_BUILD_TARGETS}
