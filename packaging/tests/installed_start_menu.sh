#!/usr/bin/env bash
# installed_start_menu.sh BUILD_DIR
#
# Installs the build into a prefix of its own and starts the installed
# ce-device on an empty root: its Start menu lists the installed calculator's
# shortcut (from the prefix's share folder, nothing in the root), and a tap on
# it starts that calculator. The Debian package holds the same shortcut,
# naming the calculator it installs.
set -euo pipefail
build=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/velmo-start-menu-XXXXXX")
socket=$work/run/socket
device=
ctl() { "$prefix/bin/ce-ctl" --socket "$socket" "$@"; }
# The programs with windows on the test's own device, by process id.
programs() { ctl windows 2>/dev/null | sed -n 's/.*"pid":\([0-9]*\).*/\1/p' | sort -u; }
cleanup() {
  if [ -S "$socket" ]; then
    for pid in $(programs); do [ "$pid" != "$device" ] && kill "$pid" 2>/dev/null || true; done
    ctl quit >/dev/null 2>&1 || true
  fi
  [ -n "$device" ] && kill "$device" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "installed_start_menu: $*" >&2; exit 1; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
shortcut="$prefix/share/ce-device/Start Menu/Programs/Velmo.lnk"
[ -f "$shortcut" ] || fail "no shortcut at $shortcut"
target=$(sed -n 's/^[0-9]*#"\(.*\)"$/\1/p' "$shortcut")
case "$target" in
  "$prefix"/*/Velmo) [ -x "$target" ] || fail "the shortcut names $target, which is not installed" ;;
  *) fail "the shortcut names $target, not the installed calculator: $(cat "$shortcut")" ;;
esac
device_program=$(find "$prefix" -name ce-device -type f -perm -u+x | head -n 1)
[ -n "$device_program" ] || fail "no installed ce-device"

mkdir -p "$work/run" "$work/root"
chmod 700 "$work/run"
HOME="$work/home" "$device_program" --headless --socket "$socket" --root "$work/root" \
  >"$work/device.out" 2>&1 &
device=$!
for _ in $(seq 100); do
  [ -S "$socket" ] && ctl windows >/dev/null 2>&1 && break
  sleep 0.1
done
[ -S "$socket" ] || fail "the device did not start: $(cat "$work/device.out")"

ctl tap 20 12 >/dev/null # the navigation bar's title: the Start place
ctl wait-window DeviceStartMenu --visible --timeout 5000 >/dev/null || fail "no Start menu"
menu=$(ctl windows | grep '"class":"DeviceStartMenu"')
top=$(sed -n 's/.*"rect":\[\([-0-9]*\),\([-0-9]*\),\([-0-9]*\),\([-0-9]*\)\].*/\2/p' <<<"$menu")
bottom=$(sed -n 's/.*"rect":\[\([-0-9]*\),\([-0-9]*\),\([-0-9]*\),\([-0-9]*\)\].*/\4/p' <<<"$menu")
[ "$((bottom - top))" -eq 22 ] || fail "the menu is not one item tall: $menu"
ctl tap 20 $((top + 11)) >/dev/null
# The calculator shows itself, or (on its first start) hands over to its icon
# in the menu bar.
started=
for _ in $(seq 100); do
  if ctl windows | grep -Eq '"class":"(VELMO_CALCULATOR|VELMO_RESIDENT)"'; then
    started=1
    break
  fi
  sleep 0.1
done
[ -n "$started" ] || fail "the shortcut started no calculator: $(ctl windows)"

# The package's shortcut names the calculator the package installs.
(cd "$build" && cpack -G DEB -B "$work/deb" >"$work/cpack.log" 2>&1) || fail "cpack failed: $(cat "$work/cpack.log")"
deb=$(ls "$work"/deb/*.deb | head -n 1)
packaged=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO "./usr/share/ce-device/Start Menu/Programs/Velmo.lnk") ||
  fail "the package holds no Start menu shortcut"
program=$(sed -n 's/^[0-9]*#"\(.*\)"$/\1/p' <<<"$packaged")
dpkg-deb -c "$deb" | awk '{print $NF}' | grep -qxF ".$program" ||
  fail "the package's shortcut names $program, which the package does not hold"
echo "installed Start menu starts $target; the package's names $program"
