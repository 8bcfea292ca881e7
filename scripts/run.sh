#!/usr/bin/env bash
# Installs what is needed, builds QuillmereFMX and starts it on its built-in demo data.
#
# The demo lives in its own profile (build/demo: settings, chart area, layers, voyage and
# documents), made on the first run and reused after; the user's own settings and documents
# are never touched. Delete build/demo to make it again.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" "$root/build/release" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQFMX_TESTS=OFF -DQFMX_BENCH=OFF
app="$root/build/release/src/app/QuillmereFMX"
maker="$root/build/release/tools/demodata/QuillmereFMX-demodata"
profile="$root/build/demo"
if [ -x "$maker" ]; then
  if ! "$maker" --profile "$profile"; then
    echo "QuillmereFMX: the demo data could not be made (see above); the program starts without it."
  fi
fi
if [ -x "$app" ]; then
  export XDG_CONFIG_HOME="$profile/config" XDG_DATA_HOME="$profile/data" XDG_CACHE_HOME="$profile/cache"
  # The voyage plays on 127.0.0.1:10110, as a boat's network would send it; the profile's TCP
  # source connects to it when the program starts.
  feeder=""
  if [ -x "$maker" ] && [ -f "$profile/demo.stamp" ]; then
    # shellcheck source=scripts/demo-feeder.sh
    source "$root/scripts/demo-feeder.sh"
    if ! start_demo_feeder "$maker" "$profile" 10110; then
      exit 1
    fi
    feeder=$demo_feeder_pid
    trap '[ -n "$feeder" ] && kill "$feeder" 2>/dev/null || true' EXIT
  fi
  "$app" "$@"
  exit $?
fi
echo "QuillmereFMX: every library is built, but the main window is not there yet, so there is nothing to start."
