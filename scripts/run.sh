#!/usr/bin/env bash
# Installs what is needed, builds QuillmereFMX and starts it on its built-in demo data.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" "$root/build/release" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQFMX_TESTS=OFF -DQFMX_BENCH=OFF
app="$root/build/release/src/app/QuillmereFMX"
if [ -x "$app" ]; then
  exec "$app" -demo "$@"
fi
echo "QuillmereFMX: every library is built, but the main window is not there yet, so there is nothing to start."
