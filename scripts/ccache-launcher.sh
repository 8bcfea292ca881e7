#!/bin/sh
# The compiler cache in front of the compiler, as scripts/build.sh sets it for a build folder.
# Paths below the checkout are hashed relative to it and the build folder is left out of the
# hash, so a clone in another folder finds what this one compiled; a precompiled header is
# hashed once, not again for every file that uses it; the cache keeps to QFMX_CCACHE_SIZE (the
# four configurations of the test run take about half of the default).
root=$(cd "$(dirname "$0")/.." && pwd)
CCACHE_BASEDIR=$root
CCACHE_NOHASHDIR=true
CCACHE_INODECACHE=true
CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
CCACHE_MAXSIZE=${QFMX_CCACHE_SIZE:-16G}
export CCACHE_BASEDIR CCACHE_NOHASHDIR CCACHE_INODECACHE CCACHE_SLOPPINESS CCACHE_MAXSIZE
exec ccache "$@"
