#!/usr/bin/env bash
# check_package.sh CPACK BUILD_DIR VERSION DESKTOP_ID ICON_NAME
# Makes the Debian package of the build folder with cpack (into a temporary folder, so the
# build folder's own package is left alone) and checks what a user installs: the control data,
# the programs, the menu entry (as desktop-file-validate judges it) and its icon, the
# documentation, stripped binaries, and that lintian finds no error.
set -uo pipefail
cpack=$1 build=$2 version=$3 desktop_id=$4 icon=$5
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

if ! "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL: cpack could not make the package"
  exit 1
fi
mapfile -t debs < <(find "$work/out" -maxdepth 1 -name '*.deb')
if [ "${#debs[@]}" -ne 1 ]; then
  echo "FAIL: cpack made ${#debs[@]} packages, not one"
  exit 1
fi
deb=${debs[0]}
echo "package: $(basename "$deb"), $(du -k "$deb" | cut -f1) KiB"

# The control data: name, the program's own version, an extended description, and what the
# program needs at run time beyond its shared libraries.
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = quillmerefmx ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not the program's $version"
[ "$(field Description | wc -l)" -ge 3 ] || fail "the description has no extended text"
for need in libqt6positioning6-plugins qt6-translations-l10n libqt6widgets6; do
  field Depends | grep -qw -- "$need" || fail "Depends lacks $need: $(field Depends)"
done
for want in pkexec packagekit-tools systemd-coredump gnome-keyring; do
  field Recommends | grep -qw -- "$want" || fail "Recommends lacks $want: $(field Recommends)"
done

# The files, as dpkg would put them on the disk.
root="$work/root"
dpkg-deb --extract "$deb" "$root" || fail "the package cannot be unpacked"
for path in usr/bin/QuillmereFMX usr/bin/Faultdesk usr/bin/Faultsift; do
  [ -x "$root/$path" ] || fail "/$path is missing or not executable"
done
desktop="$root/usr/share/applications/$desktop_id.desktop"
if [ -f "$desktop" ]; then
  exec_line="$(sed -n 's/^Exec=//p' "$desktop")"
  program="${exec_line%% *}"
  [ -x "$root/usr/bin/$program" ] || fail "the menu entry starts '$program', which /usr/bin does not hold"
  [ "$(sed -n 's/^Icon=//p' "$desktop")" = "$icon" ] || fail "the menu entry's icon is not '$icon'"
  grep -q '^Categories=.*;' "$desktop" || fail "the menu entry has no categories"
  if grep -q '^MimeType=' "$desktop" && ! grep -q '^Exec=.*%[fFuU]' "$desktop"; then
    fail "the menu entry names file types but its Exec line takes no file"
  fi
  # The desktop's own judge: a key or value it does not know keeps the entry out of some menus.
  if ! desktop-file-validate "$desktop" >"$work/desktop.log" 2>&1; then
    cat "$work/desktop.log"
    fail "desktop-file-validate rejects the menu entry"
  fi
else
  fail "no menu entry /usr/share/applications/$desktop_id.desktop"
fi
for size in 16 32 48 256; do
  [ -s "$root/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png" ] || fail "no ${size}x${size} icon"
done
[ -s "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon"
doc="$root/usr/share/doc/quillmerefmx"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$doc/copyright" 2>/dev/null ||
  fail "no machine-readable copyright file"
if [ -f "$doc/changelog.gz" ]; then
  head="$(zcat "$doc/changelog.gz" | head -n 1)"
  [[ "$head" == "quillmerefmx ($version) "* ]] || fail "the changelog's newest entry is not $version: $head"
else
  fail "no changelog.gz"
fi
# The updater and the polkit action its privileged step runs under: a policy file polkit can
# read, asking for the administrator's password, for exactly the updater the package holds.
updater="$root/usr/lib/quillmerefmx/AppUpdater"
[ -x "$updater" ] || fail "/usr/lib/quillmerefmx/AppUpdater is missing or not executable"
policy="$root/usr/share/polkit-1/actions/nl.quillmere.quillmerefmx.update.policy"
if [ -f "$policy" ]; then
  xmllint --nonet --noout "$policy" || fail "the polkit action is no well-formed XML"
  if [ -f /usr/share/polkit-1/policyconfig-1.dtd ]; then
    xmllint --nonet --noout --dtdvalid /usr/share/polkit-1/policyconfig-1.dtd "$policy" || fail "the polkit action does not follow polkit's DTD"
  fi
  exec_path="$(xmllint --nonet --xpath 'string(//action/annotate[@key="org.freedesktop.policykit.exec.path"])' "$policy")"
  [ "$exec_path" = /usr/lib/quillmerefmx/AppUpdater ] || fail "the polkit action is for '$exec_path'"
  for default in allow_any allow_inactive allow_active; do
    [ "$(xmllint --nonet --xpath "string(//action/defaults/$default)" "$policy")" = auth_admin ] ||
      fail "the polkit action's $default is not auth_admin"
  done
else
  fail "no polkit action for the updater"
fi

for program in "$root"/usr/bin/*; do
  name="$(basename "$program")"
  [ -s "$root/usr/share/man/man1/$name.1.gz" ] || fail "no manual page for $name"
  # The build's -g must not reach the package.
  if readelf --section-headers --wide "$program" | grep -qE '\.debug_|\.symtab'; then
    fail "$name is not stripped"
  fi
done

# lintian's verdict: errors fail the test; everything it says is shown.
lintian --tag-display-limit 0 --fail-on error "$deb" >"$work/lintian.log" 2>&1
lintian_status=$?
grep -v '^running with root privileges' "$work/lintian.log"
[ "$lintian_status" -eq 0 ] || fail "lintian reports errors (exit $lintian_status)"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "package checks passed"
