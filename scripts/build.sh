#!/usr/bin/env bash
# Configures and builds one build folder. Usage: build.sh <build-dir> [cmake options...]
# QFMX_BUILD_TARGETS, when set, names the targets to build (everything otherwise).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="$1"; shift
# The compiler cache, where it is installed (QFMX_CCACHE=0 builds without it): see
# scripts/ccache-launcher.sh for how a clone in another folder shares what this one compiled.
launcher=(-DCMAKE_C_COMPILER_LAUNCHER= -DCMAKE_CXX_COMPILER_LAUNCHER=)
if [ "${QFMX_CCACHE:-1}" != 0 ] && command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER="$root/scripts/ccache-launcher.sh"
            -DCMAKE_CXX_COMPILER_LAUNCHER="$root/scripts/ccache-launcher.sh")
fi
cmake -S "$root" -B "$dir" -G Ninja "${launcher[@]}" "$@" >/dev/null
# shellcheck disable=SC2086 # the targets are a list of words
cmake --build "$dir" -j "$(nproc)" ${QFMX_BUILD_TARGETS:+--target $QFMX_BUILD_TARGETS}
