#!/bin/sh
# The compiler cache in front of the compiler, as scripts/build.sh sets it for a build folder.
# Paths below the checkout are hashed relative to it and the build folder is left out of the
# hash, so a clone in another folder finds what this one compiled; a precompiled header is
# hashed once, not again for every file that uses it. The project's objects have a cache of
# their own (QFMX_CCACHE_DIR, or quillmerefmx-ccache in the user's cache folder), so that its
# bound, QFMX_CCACHE_SIZE, never trims the user's other caches: the four configurations of the
# test run take under 3 GB of the default, which leaves room for a few generations of changes
# and stays small beside a build folder.
root=$(cd "$(dirname "$0")/.." && pwd)
CCACHE_DIR=${QFMX_CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/quillmerefmx-ccache}
CCACHE_BASEDIR=$root
CCACHE_NOHASHDIR=true
CCACHE_INODECACHE=true
CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
CCACHE_MAXSIZE=${QFMX_CCACHE_SIZE:-8G}
export CCACHE_DIR CCACHE_BASEDIR CCACHE_NOHASHDIR CCACHE_INODECACHE CCACHE_SLOPPINESS CCACHE_MAXSIZE
exec ccache "$@"
