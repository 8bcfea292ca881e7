#!/usr/bin/env bash
# Installs every Debian package the build and the tests need. Safe to run again.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mapfile -t pkgs < <(grep -vE '^\s*(#|$)' "$here/packages.txt")
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
if [ "${#missing[@]}" -eq 0 ]; then
  echo "install-deps: all ${#pkgs[@]} packages present"
else
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The GPX 1.1 schema the tests validate our GPX files against. Debian ships it only inside
# the zoph package: that package is downloaded, never installed, and only the schema file is
# taken out of it.
gpx_schema=/usr/local/share/qfmx/gpx11.xsd
fetch_gpx_schema() {
  local tmp
  tmp="$(mktemp -d)"
  trap 'rm -rf "$tmp"' RETURN
  (cd "$tmp" && apt-get download zoph >/dev/null 2>&1) ||
    { $SUDO apt-get update -qq && (cd "$tmp" && apt-get download zoph >/dev/null); } || return 1
  dpkg-deb -x "$tmp"/zoph_*.deb "$tmp/unpacked" || return 1
  $SUDO install -D -m 0644 "$tmp/unpacked/usr/share/zoph/www/php/xml/gpx11.xsd" "$gpx_schema"
}
if [ ! -s "$gpx_schema" ]; then
  if fetch_gpx_schema; then
    echo "install-deps: GPX 1.1 schema in $gpx_schema"
  else
    echo "install-deps: could not take gpx11.xsd out of the zoph package; the GPX schema tests will be skipped" >&2
  fi
fi
